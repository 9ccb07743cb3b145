#pragma once
// Copying a recording to a name that is new in its folder, never replacing a
// file, as fast as the system copies files.

#include <string>

namespace filemgmt {

// Copies the regular file from to the path to, which must not exist. The
// bytes go to an unnamed file in the destination folder (O_TMPFILE; moved by
// the file systems themselves where they can, copy_file_range), which gets
// the source's modification time and then its name, only when no file of that
// name exists (linkat fails on an existing name). A file system without
// unnamed files (FAT) gets a temporary name instead, renamed without
// replacing (renameat2 RENAME_NOREPLACE). Either way no race replaces a file,
// and a failed copy leaves nothing behind. Like cp, and unlike the writer that
// replaces files (platform::CopyFileSafely, which syncs every file so that
// the file it replaces is never lost), it leaves the writing to the disk to
// the system: a copy to a new name puts no existing data at risk, and a
// batch of a thousand recordings would otherwise wait for the disk a
// thousand times. Never blocks on a FIFO and never opens a terminal.
// Returns 0 or the error number (EEXIST: the name is taken).
int CopyToNewFile(const std::string& from, const std::string& to);

}  // namespace filemgmt
