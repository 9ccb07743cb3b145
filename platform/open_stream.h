#pragma once
// Opens a file as a stream of the C library without ever blocking in the
// open: the file is opened with O_NONBLOCK | O_NOCTTY, its type checked with
// fstat, and only then used. A FIFO without a writer or a reader cannot hang
// a command, and a terminal never becomes our controlling terminal.
//
// Reading ("rb") takes regular files and block devices (a card image may be
// either); a folder fails with EISDIR, a FIFO, socket or character device
// with EINVAL. Writing ("wb") creates or empties a regular file and writes
// devices and FIFOs where they are (/dev/null, /dev/full, a pipe that has a
// reader); a folder fails with EISDIR. Other modes go to fopen unchanged.
// On failure returns null with errno set.

#include <cstdio>
#include <string>

namespace platform {

std::FILE* OpenStream(const std::string& path, const char* mode);

}  // namespace platform
