#pragma once
// What the file management knows of a file: whether it is a recording of a
// recorder (either model) and the recorder's metadata as ready-made texts.

#include <string>

#include "datafile/recorder_info_block.h"

namespace datafile {

// The texts are the recorder's 8-bit texts as UTF-8 (platform::DisplayText),
// ready to be shown or to be put into a file name.
struct DataFileSummary {
  std::string path;             // as given
  bool isRecorderFile = false;  // accepted by the Lenient check, with a recorder file name
  std::string recorderFileName;
  std::string recordedDateTimeRaw;  // the date text as stored
  std::string gpsTime;
  std::string gpsLatitude;
  std::string gpsLongitude;
  std::string firmwareVersion;
  std::string recordedDate;  // the date text in the summary form
};

// Reads the file's header and metadata block. Never shows a message: a file
// that cannot be read or is no recorder data file gives a summary that says so.
DataFileSummary BuildDataFileSummary(const std::string& path);

// The block of a file as the Lenient check leaves it: all zero when the file
// is no recorder data file or cannot be read. Only regular files are read:
// the file is opened without blocking and without becoming a controlling
// terminal, and a FIFO, a device or a folder is left unread. name is taken
// relative to the folder dirFd (AT_FDCWD: the working folder). A caller that
// learnt from the folder itself that the entry is a regular file says so
// with knownRegular, which saves asking again (a folder scan opens ten
// thousands of files).
RecorderInfoBlock ReadLenientBlock(int dirFd, const char* name, bool knownRegular = false);

// The summary of a file whose block was read already.
DataFileSummary SummaryOfBlock(const std::string& path, const RecorderInfoBlock& block);

}  // namespace datafile
