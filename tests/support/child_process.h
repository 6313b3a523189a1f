#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test {

// Variables set for a child on top of this process's environment, replacing those of the same name.
using ChildEnvironment = std::vector<std::pair<std::string, std::string>>;

// How long a test lets a child program run before it counts as hung: generous, since the suite runs
// in parallel on loaded machines.
inline constexpr std::chrono::seconds kChildHangGuard = std::chrono::minutes(5);

// Starts the program with the arguments; -1 when it cannot be started.
pid_t StartProgram(const std::string& program, const std::vector<std::string>& args,
                   const ChildEnvironment& env);
// Starts this test program again running only the given (usually DISABLED_) test, with the extra
// environment variables; -1 when it cannot be started.
pid_t StartSelf(const std::string& testName, const ChildEnvironment& env);
// True when the child ended normally with status 0.
bool WaitSucceeded(pid_t child);
// Waits for the child to end and answers its exit status as the signed byte a program returns;
// nothing when it ended by a signal. A child still running after hangGuard is killed.
std::optional<int> WaitForExit(pid_t child, std::chrono::seconds hangGuard = kChildHangGuard);

}  // namespace test
