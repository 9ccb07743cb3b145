#pragma once
// Runs the real um2400-cli (the one built with the tests, or the one the
// UM2400_CLI environment variable names) and captures what it prints.

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/process.h"

namespace testing_support {

inline platform::ProcessResult RunCli(std::vector<std::string> args, const std::string& input = {}) {
  const char* cli = std::getenv("UM2400_CLI");
  args.insert(args.begin(), cli ? cli : UM2400_CLI_PATH);
  return platform::RunProcess(args, input);
}

}  // namespace testing_support
