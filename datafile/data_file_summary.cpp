#include "datafile/data_file_summary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "datafile/recorder_info_block.h"
#include "platform/text.h"

namespace datafile {

RecorderInfoBlock ReadLenientBlock(int dirFd, const char* name, bool knownRegular) {
  const int fd = openat(dirFd, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {};
  std::array<std::uint8_t, kRecorderFileStartSize> start{};
  std::size_t got = 0;
  struct stat st {};
  // Opening did not block and took no terminal, whatever the entry has
  // become since the folder was read; what is not a regular file is not read.
  if (knownRegular || (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))) {
    while (got < start.size()) {
      const ssize_t n = read(fd, start.data() + got, start.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
  }
  close(fd);
  return ParseRecorderInfo(std::span(start.data(), got), InfoBlockCheck::Lenient).block;
}

DataFileSummary BuildDataFileSummary(const std::string& path) {
  return SummaryOfBlock(path, ReadLenientBlock(AT_FDCWD, path.c_str()));
}

DataFileSummary SummaryOfBlock(const std::string& path, const RecorderInfoBlock& block) {
  DataFileSummary summary;
  summary.path = path;
  const std::string name = block.recorderFileName();
  if (name.empty()) return summary;

  using platform::DisplayText;
  const std::string rawDate = block.recordedDateTime();
  summary.isRecorderFile = true;
  summary.recorderFileName = DisplayText(name);
  summary.recordedDateTimeRaw = DisplayText(rawDate);
  summary.gpsTime = DisplayText(block.gpsTime());
  summary.gpsLatitude = DisplayText(block.gpsLatitude());
  summary.gpsLongitude = DisplayText(block.gpsLongitude());
  summary.firmwareVersion = DisplayText(block.firmwareVersion());
  // Characters are taken by position in the stored bytes.
  summary.recordedDate = DisplayText(FormatRecordedDate(rawDate, RecordedDateForm::Summary));
  return summary;
}

}  // namespace datafile
