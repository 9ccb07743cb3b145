#include "platform/files.h"

#include <filesystem>
#include <system_error>
#include <algorithm>
#include <cstdlib>

#include "platform/drives.h"

namespace platform {

namespace fs = std::filesystem;

std::string FileNamePart(const std::string& path) {
  const auto slash = path.rfind(kPathSeparator);
  if (slash != std::string::npos) return path.substr(slash + 1);
  const auto colon = path.find(':');
  if (colon != std::string::npos) return path.substr(colon + 1);
  return path;
}

std::string FolderPart(const std::string& path) {
  const auto slash = path.rfind(kPathSeparator);
  if (slash == std::string::npos) return {};
  if (slash == 0) return std::string(1, kPathSeparator);
  return path.substr(0, slash);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == kPathSeparator) return folder + name;
  return folder + kPathSeparator + name;
}

bool Files::Exists(const std::string& path) const {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool Files::IsDirectory(const std::string& path) const {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool Files::Copy(const std::string& from, const std::string& to, bool failIfExists) const {
  std::error_code ec;
  const auto option =
      failIfExists ? fs::copy_options::none : fs::copy_options::overwrite_existing;
  return fs::copy_file(from, to, option, ec) && !ec;
}

std::vector<std::string> Files::ListFolder(const std::string& folder) const {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_regular_file(typeError)) names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Files::DocumentsFolder() const {
  const char* home = std::getenv("HOME");
  const std::string base = home ? home : "/";
  const std::string docs = JoinPath(base, "Documents");
  return IsDirectory(docs) ? docs : base;
}

}  // namespace platform
