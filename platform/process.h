#pragma once
// Runs a helper program (mtools, mount) with an argument vector: no shell is
// involved, so no text from outside can change what is run.

#include <string>
#include <vector>

namespace platform {

struct ProcessResult {
  int exitCode = -1;  // -1 when the program could not be started or was killed
  std::string out;
  std::string err;
};

// argv[0] is looked up on PATH. input is written to the program's stdin.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input = {});

}  // namespace platform
