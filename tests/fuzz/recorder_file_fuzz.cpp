// Recordings: the header and the recorder's block with both checks, the
// summary that the file management lists, the information fields and their
// nine-line report, and the clean copy.

#include <cstdint>
#include <cstring>

#include "datafile/clean_copy.h"
#include "datafile/data_file_summary.h"
#include "datafile/file_info.h"
#include "datafile/recorder_info_block.h"
#include "platform/c_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace datafile;
  fuzz::MemoryFile file(data, size);
  fuzz::QuietUi ui;

  for (const auto check : {InfoBlockCheck::Lenient, InfoBlockCheck::Strict}) {
    platform::CFile in(file.path(), "rb");
    fuzz::Require(static_cast<bool>(in), "a memory file opens");
    const RecorderInfo info = ReadRecorderInfoBlock(in.get(), check);
    if (!info.accepted) continue;
    for (const auto form : {RecordedDateForm::Summary, RecordedDateForm::Dialog}) {
      FormatRecordedDate(info.block.recordedDateTime(), form);
    }
  }

  BuildDataFileSummary(file.path());

  if (const auto fields = LoadFileInfo(ui, file.path())) {
    const auto lines = InfoReportLines(*fields);
    for (const auto& line : lines) fuzz::Require(fuzz::IsOneLine(line), "a report line is one line");
    std::FILE* sink = std::fopen("/dev/null", "wb");
    fuzz::Require(sink && WriteInfoReport(sink, *fields), "the report is written");
    std::fclose(sink);

    // The copy is the file without the block: 44 header bytes and the
    // samples behind the block.
    fuzz::MemoryFile copy(nullptr, 0);
    platform::CFile in(file.path(), "rb");
    const RecorderInfo info = ReadRecorderInfoBlock(in.get(), InfoBlockCheck::Strict);
    if (MakeCleanCopy(ui, file.path(), copy.path())) {
      const std::uint64_t behind = std::uint64_t{WaveHeader::kSize} + info.block.blockSize();
      const std::uint64_t samples = size > behind ? size - behind : 0;
      fuzz::Require(static_cast<std::uint64_t>(copy.Size()) == WaveHeader::kSize + samples,
                    "the clean copy holds the header and the samples");
    }
  }
  return 0;
}
