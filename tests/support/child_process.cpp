/*
 * Starts child programs for the tests and collects how they ended. StartProgram spawns a program
 * and hands back its pid, StartSelf goes through it to run this test binary again, and the pid
 * then goes to one of the two waiting functions. Either one reaps the child, so a pid is good for
 * a single wait.
 */
#include "tests/support/child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <thread>

extern char** environ;

namespace test {

pid_t StartProgram(const std::string& program, const std::vector<std::string>& args,
                   const ChildEnvironment& env) {
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& set : env) replaced |= set.first == name;
        if (!replaced) entries.push_back(entry);
    }
    for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
    // Pointers are taken only once entries is complete: another push_back could move the strings
    // and leave envp dangling. The same holds for words and argv.
    std::vector<char*> envp;
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

pid_t StartSelf(const std::string& testName, const ChildEnvironment& env) {
    return StartProgram(
        std::filesystem::read_symlink("/proc/self/exe").string(),
        {"--gtest_filter=" + testName, "--gtest_also_run_disabled_tests", "--gtest_brief=1"}, env);
}

bool WaitSucceeded(pid_t child) {
    int status = 0;
    // A failed start gives -1, which waitpid would take as any child of this process.
    if (child <= 0 || waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::optional<int> WaitForExit(pid_t child, std::chrono::seconds hangGuard) {
    if (child <= 0) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + hangGuard;
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(child, &status, WNOHANG)) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (ended != child || !WIFEXITED(status)) return std::nullopt;
    // A program that returns -1 ends with status 255, which the cast turns back into -1; 0 to 127
    // stay as they are.
    return static_cast<signed char>(WEXITSTATUS(status));
}

}  // namespace test
