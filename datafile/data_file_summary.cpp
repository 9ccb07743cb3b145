#include "datafile/data_file_summary.h"

#include <cstdio>

#include "datafile/recorder_info_block.h"
#include "platform/open_stream.h"
#include "platform/text.h"

namespace datafile {

DataFileSummary BuildDataFileSummary(const std::string& path) {
  DataFileSummary summary;
  summary.path = path;

  RecorderInfoBlock block;
  if (std::FILE* file = platform::OpenStream(path, "rb")) {
    block = ReadRecorderInfoBlock(file, InfoBlockCheck::Lenient).block;
    std::fclose(file);
  }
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
