/*
 * Decides whether two paths name one file: by device and inode when both exist, by resolved
 * absolute path when neither does.
 */
#include "platform/same_file.h"

#include <sys/stat.h>

#include <filesystem>

namespace platform {

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  const bool aExists = stat(a.c_str(), &sa) == 0;
  const bool bExists = stat(b.c_str(), &sb) == 0;
  if (aExists && bExists) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  // One existing and one missing path can never be the same file.
  if (aExists != bExists) return false;
  namespace fs = std::filesystem;
  std::error_code ecA;
  std::error_code ecB;
  const fs::path resolvedA = fs::weakly_canonical(fs::absolute(a, ecA), ecA);
  const fs::path resolvedB = fs::weakly_canonical(fs::absolute(b, ecB), ecB);
  return !ecA && !ecB && resolvedA == resolvedB;
}

}  // namespace platform
