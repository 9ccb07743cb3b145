#include "filemgmt/copy_rename.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

#include "datafile/data_file_summary.h"
#include "filemgmt/copy_file.h"
#include "kit/form.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/ui_services.h"

namespace filemgmt {

namespace {

constexpr char kSeparator = platform::kPathSeparator;
constexpr std::size_t kDateLength = 6;      // YYMMDD
constexpr std::size_t kDateTimeLength = 12;  // YYMMDDhhmmss
constexpr std::size_t kTimeStart = 7;        // behind "YYMMDD " in the form with colons

// The file name part of a path: behind the last separator. (A colon or a
// backslash is part of a file name here.)
std::string NamePart(const std::string& path) {
  const auto slash = path.rfind(kSeparator);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A drive designator's root, "E:\" or "E:", as the recorder's software
// would have proposed it.
bool IsDriveRoot(const std::string& path) {
  return path.size() >= 2 && path.size() <= 3 && path[1] == ':' &&
         (path.size() == 2 || path[2] == '\\' || path[2] == '/');
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Text from the recording that goes into a file name: no separator and no
// control character survives; the bytes are then shown as the rest of the
// recorder's texts are (Windows-1252 where they are not UTF-8), and a C1
// control that this brings in becomes '_' too.
std::string FileNameSafe(const std::string& raw) {
  std::string bytes = raw;
  for (char& c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\') c = '_';
  }
  const std::string shown = platform::DisplayText(bytes);
  std::string safe;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const auto byte = static_cast<unsigned char>(shown[i]);
    const bool c1 = byte == 0xC2 && i + 1 < shown.size() &&
                    static_cast<unsigned char>(shown[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(shown[i + 1]) <= 0x9F;
    if (c1) {
      safe += '_';
      ++i;
    } else {
      safe += shown[i];
    }
  }
  return safe;
}

}  // namespace

std::string& RememberedDestination() {
  static std::string remembered;
  return remembered;
}

bool IsVolumeRoot(const std::string& folder) {
  struct stat self {}, parent {};
  if (folder.empty() || stat(folder.c_str(), &self) != 0 || !S_ISDIR(self.st_mode)) return false;
  const std::string up = folder + kSeparator + "..";
  if (stat(up.c_str(), &parent) != 0) return false;
  // "/" is its own parent; a mount point's parent lies on another volume.
  return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

std::string InitialDestination(const std::string& remembered, const std::string& sourceFolder,
                               const std::string& documentsFolder) {
  std::string candidate = remembered.empty() ? sourceFolder : remembered;
  if (candidate.empty() || IsDriveRoot(candidate) || IsVolumeRoot(candidate)) {
    candidate = documentsFolder;
  }
  return candidate;
}

std::string PickedFolder(const std::string& picked) {
  if (IsDirectory(picked)) return picked;
  const std::string folder = platform::FolderPart(picked);
  return folder.empty() ? picked : folder;
}

std::string BaseName(const std::string& source) {
  const std::string name = NamePart(source);
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string MakeDatePrefix(const std::string& source) {
  // The stored bytes, not the text shown for them: characters are taken by
  // position.
  const datafile::RecorderInfoBlock block = datafile::ReadLenientBlock(AT_FDCWD, source.c_str());
  std::string raw = block.recorderFileName().empty() ? std::string() : block.recordedDateTime();

  const bool hadColon = raw.find(':') != std::string::npos;
  for (char& c : raw) {
    if (c == ':') c = '_';
  }
  const auto part = [&](std::size_t from, std::size_t count) { return raw.substr(from, count); };
  std::string result;
  if (hadColon && raw.size() >= kTimeStart) {
    // YYMMDD hh:mm:ss: the character between date and time is dropped.
    result = "20" + part(0, 2) + "-" + part(2, 2) + "-" + part(4, 2) + "_" + raw.substr(kTimeStart);
  } else if (!hadColon && raw.size() >= kDateTimeLength) {
    result = "20" + part(0, 2) + "-" + part(2, 2) + "-" + part(4, 2) + "_" + part(6, 2) + "_" +
             part(8, 2) + "_" + part(10, 2);
  } else if (raw.size() >= kDateLength) {
    result = "20" + part(0, 2) + "-" + part(2, 2) + "-" + part(4, 2);
  } else {
    result = raw;
  }
  return FileNameSafe(result) + "_";
}

std::string MakeCopyFileName(const std::string& source, const CopySettings& settings) {
  const std::string name = NamePart(source);
  const auto dot = name.rfind('.');
  const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
  const std::string date = settings.addDate ? MakeDatePrefix(source) : std::string();
  return settings.prefix + date + base + settings.suffix + extension;
}

std::string MakeCopyName(const std::string& source, const CopySettings& settings) {
  return settings.destination + kSeparator + MakeCopyFileName(source, settings);
}

bool IsOneFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find(kSeparator) == std::string::npos && name.find('\0') == std::string::npos;
}

std::string CheckCopySettings(const CopySettings& settings, const std::string& sourceFolder) {
  if (!IsDirectory(settings.destination)) {
    return "Directory '" + settings.destination + "'not found!";
  }
  if (settings.destination == sourceFolder) return kSameFolder;
  for (const std::string* text : {&settings.prefix, &settings.suffix}) {
    if (text->find(kSeparator) != std::string::npos || text->find('\0') != std::string::npos) {
      return kNameNotInFolder;
    }
  }
  return {};
}

std::string CopyFailedQuestion(const std::string& source) {
  return "Copy of file " + platform::DisplayText(BaseName(source)) + " FAILED!\nContinue copying?";
}

std::string CopiedMessage(int count, const std::string& destination) {
  return ozkt::Form("%d files copied to %s", count, destination.c_str());
}

bool CopyAndRename(platform::UiServices& ui, const std::vector<std::string>& paths,
                   const std::string& sourceFolder, const CopySettings& settings,
                   Progress* progress, int* copied) {
  if (const std::string message = CheckCopySettings(settings, sourceFolder); !message.empty()) {
    ui.MessageBox(message);
    return false;
  }
  int count = 0;
  std::size_t done = 0;
  for (const auto& source : paths) {
    const std::string name = MakeCopyFileName(source, settings);
    // The date part and the user's texts are kept inside the destination.
    const bool ok = IsOneFileName(name) &&
                    CopyToNewFile(source, settings.destination + kSeparator + name) == 0;
    ++done;
    if (ok) {
      ++count;
    } else if (ui.MessageBox(CopyFailedQuestion(source), platform::MessageButtons::OkCancel,
                             platform::MessageIcon::Error) != platform::kIdOk) {
      break;
    }
    if (progress && !progress->Step(done, paths.size())) break;
  }
  if (copied) *copied = count;
  ui.MessageBox(CopiedMessage(count, settings.destination), platform::MessageButtons::Ok,
                platform::MessageIcon::Information);
  return true;
}

}  // namespace filemgmt
