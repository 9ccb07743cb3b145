#include "datafile/clean_copy.h"

#include <array>

#include "platform/c_file.h"
#include "datafile/datafile_commands.h"
#include "datafile/recorder_info_block.h"
#include "platform/files.h"
#include "platform/safe_file.h"
#include "platform/same_file.h"

namespace datafile {
namespace {

constexpr const char* kCleanSuffix = "_c";
constexpr std::size_t kCopyChunk = 4096;

std::string SourceAsDestinationMessage(const std::string& source, const std::string& destination) {
  return UnableToCreateMessage(destination) +
         "\nThe cleaned copy cannot replace its source file '" + source + "'.";
}

enum class CopyResult { Complete, ReadFailed, WriteFailed };

// Header with both chunk sizes reduced by the block, then the samples.
CopyResult WriteCleanCopy(std::FILE* source, std::FILE* destination, const RecorderInfo& info) {
  const std::uint32_t blockSize = info.block.blockSize();
  WaveHeader header = info.header;
  header.setRiffSize(header.riffSize() - blockSize);
  header.setDataSize(header.dataSize() - blockSize);
  if (std::fwrite(header.bytes.data(), 1, WaveHeader::kSize, destination) != WaveHeader::kSize) {
    return CopyResult::WriteFailed;
  }
  if (std::fseek(source, static_cast<long>(WaveHeader::kSize + blockSize), SEEK_SET) != 0) {
    return CopyResult::ReadFailed;
  }
  std::array<std::uint8_t, kCopyChunk> buffer;
  for (;;) {
    const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), source);
    if (n == 0) break;
    if (std::fwrite(buffer.data(), 1, n, destination) != n) return CopyResult::WriteFailed;
  }
  // A read that failed must not pass for the end of the file.
  return std::ferror(source) ? CopyResult::ReadFailed : CopyResult::Complete;
}

}  // namespace

std::string ProposedCleanName(const std::string& sourcePath) {
  std::string name = platform::FileNamePart(sourcePath);
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) return name + kCleanSuffix;
  return name.insert(dot, kCleanSuffix);
}

bool MakeCleanCopy(platform::UiServices& ui, const std::string& source,
                   const std::string& destination) {
  if (platform::IsSameFile(source, destination)) {
    ui.MessageBox(SourceAsDestinationMessage(source, destination));
    return false;
  }
  platform::CFile in(source, "rb");
  if (!in) {
    // The destination is not touched: a file the user agreed to replace
    // keeps its content when there is nothing to replace it with.
    ui.MessageBox(UnableToReadMessage(source));
    return false;
  }
  // The copy is written beside a file it replaces and takes its place only
  // when complete: a failure leaves that file as it was.
  platform::SafeFileWriter out;
  if (out.Open(destination) != 0) {
    ui.MessageBox(UnableToCreateMessage(destination));
    return false;
  }
  const RecorderInfo info = ReadRecorderInfoBlock(in.get(), InfoBlockCheck::Strict);
  if (!info.accepted) {
    ui.MessageBox(NotUm2400FileMessage(source));
    return false;
  }
  CopyResult result;
  {
    platform::WaitCursor wait(ui);
    result = WriteCleanCopy(in.get(), out.get(), info);
    if (result == CopyResult::Complete && out.Commit() != 0) result = CopyResult::WriteFailed;
  }
  switch (result) {
    case CopyResult::Complete:
      return true;
    case CopyResult::ReadFailed:
      ui.MessageBox(UnableToReadMessage(source));
      break;
    case CopyResult::WriteFailed:
      ui.MessageBox(WriteErrorMessage(destination));
      break;
  }
  return false;
}

Outcome RunCleanFile(platform::UiServices& ui) {
  const auto source = ui.OpenFileDialog(DataFileOpenOptions());
  if (!source) return Outcome::Cancelled;

  platform::FileDialogOptions options = DataFileOpenOptions();
  options.fileMustExist = false;
  // Proposed next to the recording, where the file dialog just was.
  options.initialName =
      platform::JoinPath(platform::FolderPart(*source), ProposedCleanName(*source));
  options.overwritePrompt = true;
  options.hideReadOnly = true;
  const auto destination = ui.SaveFileDialog(options);
  if (!destination) return Outcome::Cancelled;

  return MakeCleanCopy(ui, *source, *destination) ? Outcome::Done : Outcome::Failed;
}

void CleanFileCommand(platform::UiServices& ui) { RunCleanFile(ui); }

}  // namespace datafile
