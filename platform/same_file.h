#pragma once
// Whether two paths name one file, whatever the spelling: the same device
// and inode when both exist (so a hard link, a symbolic link or a relative
// path all count), the same resolved path when neither exists yet. Commands
// that write a file from another refuse to write over their own source.

#include <string>

namespace platform {

bool IsSameFile(const std::string& a, const std::string& b);

}  // namespace platform
