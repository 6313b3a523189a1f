#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace test {

// Starts this test program again running only the given (usually DISABLED_) test, with the extra
// environment variables; -1 when it cannot be started.
pid_t StartSelf(const std::string& testName, const std::vector<std::pair<std::string, std::string>>& env);
// True when the child ended normally with status 0.
bool WaitSucceeded(pid_t child);

}  // namespace test
