/*
 * Starts programs with posix_spawn behind Windows-style process calls, and splits and builds
 * command lines by the Windows quoting rules. CreateProcessW and StartWatchedProcess both check
 * for an absolute path to an executable file and then go through Spawn, which gives each child a
 * detached thread that waits for its end. That thread reports either to a ProcessObject behind a
 * handle, under kernel::StateLock, or to a callback. SearchProgramPath and FindDesktopOpener yield
 * absolute paths that pass those checks, or an empty string.
 */
#include "platform/win_process.h"

#include "platform/kernel_object.h"
#include "platform/wide_text.h"
#include "platform/win_error.h"
#include "platform/win_sync.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string_view>
#include <thread>

extern char** environ;

namespace {

// The reaping thread changes both fields together under kernel::StateLock; until then the exit
// code reads STILL_ACTIVE.
class ProcessObject final : public kernel::KernelObject {
public:
    bool IsSignalled(DWORD) override { return done; }
    bool done = false;
    DWORD exitCode = STILL_ACTIVE;
};

bool IsAbsolute(const std::wstring& path) { return !path.empty() && path[0] == L'/'; }

// Starts argv[0] (an absolute path) and reaps it on a thread of its own, so that no zombie stays
// behind whether or not anybody waits for it. The object, when given, learns the exit code, and
// ended, when given, is told it on that thread.
bool Spawn(const std::vector<std::string>& args, const std::string& directory, pid_t* pid,
           const std::shared_ptr<ProcessObject>& object, std::function<void(DWORD)> ended = {}) {
    // The pointers lead into the strings of args, which must stay unchanged until posix_spawn
    // returns. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Changes the folder in the child only; this process keeps its own.
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    // Returns the error number itself instead of setting errno. The child inherits this process's
    // environment.
    int rc = posix_spawn(pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    // Copied because pid may point to a local of the caller that is gone when the thread runs.
    pid_t child = *pid;
    std::thread([child, object, ended = std::move(ended)] {
        int status = 0;
        // A signal can interrupt the wait, which is then simply repeated.
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        // A child ended by a signal gets 128 plus the signal's number, as in shells: SIGKILL, 9,
        // gives 137.
        DWORD code = WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status))
                                       : 128 + static_cast<DWORD>(WTERMSIG(status));
        // Called before the state lock is taken, so the callback does not run under it.
        if (ended) {
            try {
                ended(code);
            } catch (...) {
                // Nothing may leave the reaping thread.
            }
        }
        if (!object) return;
        std::lock_guard lock(kernel::StateLock());
        object->exitCode = code;
        object->done = true;
        kernel::NotifyStateChanged();
    }).detach();
    return true;
}

// Folders usually carry the execute bit too, hence the test for a regular file. Symbolic links are
// followed.
bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

// Splits at blanks and tabs outside quotes. An empty pair of quotes yields an empty argument, and
// a quote left open runs to the end of the line.
std::vector<std::wstring> CommandLineToArgs(const std::wstring& line) {
    std::vector<std::wstring> args;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n) {
        while (i < n && (line[i] == L' ' || line[i] == L'\t')) ++i;
        if (i >= n) break;
        std::wstring arg;
        bool quoted = false;
        while (i < n && (quoted || (line[i] != L' ' && line[i] != L'\t'))) {
            if (line[i] == L'\\') {
                std::size_t slashes = 0;
                while (i < n && line[i] == L'\\') ++slashes, ++i;
                if (i < n && line[i] == L'"') {
                    // Backslashes before a quote count in pairs, each pair giving one. Three and a
                    // quote give one backslash and a literal quote; two and a quote give one
                    // backslash, and the quote, left unread here, opens or closes quoting in the
                    // next round.
                    arg.append(slashes / 2, L'\\');
                    if (slashes % 2) {
                        arg.push_back(L'"');
                        ++i;
                    }
                } else {
                    // Not followed by a quote, backslashes are plain text: C:\dir stays as it is.
                    arg.append(slashes, L'\\');
                }
            } else if (line[i] == L'"') {
                // A doubled quote inside quotes is one literal quote, and quoting goes on.
                if (quoted && i + 1 < n && line[i + 1] == L'"') {
                    arg.push_back(L'"');
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg.push_back(line[i++]);
            }
        }
        args.push_back(std::move(arg));
    }
    return args;
}

// The inverse of CommandLineToArgs, which gets the same argument back. An empty argument must be
// quoted, or it would vanish between the blanks.
std::wstring QuoteCommandLineArg(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    std::size_t slashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        // Backslashes are held back until the next character is known. Before a quote they are
        // doubled and one more escapes the quote, so one backslash and a quote become three and a
        // quote; before anything else they stay as they are.
        out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        if (c == L'"') out.push_back(L'"');
        else out.push_back(c);
    }
    // Doubled, so that a backslash at the end does not escape the closing quote.
    out.append(slashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

// applicationName, when given, decides which file is started; otherwise the first word of the
// command line does. PATH is not searched, and the unnamed parameters have no effect.
BOOL CreateProcessW(const wchar_t* applicationName, wchar_t* commandLine, void*, void*, BOOL, DWORD,
                    void*, const wchar_t* currentDirectory, STARTUPINFOW*,
                    PROCESS_INFORMATION* info) {
    std::vector<std::wstring> words = commandLine ? CommandLineToArgs(commandLine)
                                                  : std::vector<std::wstring>();
    std::wstring program = applicationName ? std::wstring(applicationName)
                                           : (words.empty() ? L"" : words.front());
    if (!IsAbsolute(program)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    std::string programPath = PlatformWideToUtf8(program);
    if (!IsExecutableFile(programPath)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // argv[0] stays the checked absolute path of the file that is started.
    std::vector<std::string> spawnArgs{programPath};
    // The first word stands for the program even when applicationName is given, so it is not
    // passed on as an argument.
    for (std::size_t i = 1; i < words.size(); ++i)
        spawnArgs.push_back(PlatformWideToUtf8(words[i]));
    std::string directory = currentDirectory ? PlatformWideToUtf8(currentDirectory) : std::string();
    auto object = std::make_shared<ProcessObject>();
    pid_t pid = 0;
    if (!Spawn(spawnArgs, directory, &pid, object)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // Without info no handle is made, but the child is still reaped. There is no thread handle or
    // thread id to give.
    if (info) {
        info->hProcess = kernel::AddHandle(object);
        info->hThread = nullptr;
        info->dwProcessId = static_cast<DWORD>(pid);
        info->dwThreadId = 0;
    }
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode) {
    // The cast also turns away handles to other kinds of kernel objects.
    auto object = std::dynamic_pointer_cast<ProcessObject>(kernel::GetObject(process));
    if (!object || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard lock(kernel::StateLock());
    *exitCode = object->exitCode;
    return TRUE;
}

// Takes a bare file name only, and returns the first executable match in PATH order.
std::wstring SearchProgramPath(const std::wstring& name) {
    if (name.empty() || name.find(L'/') != std::wstring::npos || name == L"." || name == L"..")
        return {};
    const char* path = std::getenv("PATH");
    if (!path) return {};
    const std::string file = PlatformWideToUtf8(name);
    std::string_view folders(path);
    while (!folders.empty()) {
        const std::size_t end = std::min(folders.find(':'), folders.size());
        const std::string folder(folders.substr(0, end));
        // The last folder has no colon after it, hence the limit: "/usr/bin:/bin" first loses 9
        // characters, leaving "/bin", then the remaining 4.
        folders.remove_prefix(std::min(end + 1, folders.size()));
        // Empty and relative entries depend on the current folder; skipping them keeps the result
        // absolute.
        if (folder.empty() || folder.front() != '/') continue;
        const std::string candidate = folder.back() == '/' ? folder + file : folder + "/" + file;
        if (IsExecutableFile(candidate)) return PlatformUtf8ToWide(candidate);
    }
    return {};
}

std::wstring FindDesktopOpener() {
    for (const char* candidate : {"/usr/bin/xdg-open", "/bin/xdg-open"})
        if (IsExecutableFile(candidate)) return PlatformUtf8ToWide(candidate);
    return {};
}

// When this returns false, ended is not called. Otherwise it runs on the reaping thread, not the
// caller's. args holds only what follows the program's name, and the child starts in this
// process's current folder.
bool StartWatchedProcess(const std::wstring& program, const std::vector<std::wstring>& args,
                         std::function<void(DWORD exitCode)> ended) {
    if (!IsAbsolute(program)) return false;
    std::vector<std::string> spawnArgs{PlatformWideToUtf8(program)};
    if (!IsExecutableFile(spawnArgs.front())) return false;
    for (const std::wstring& arg : args) spawnArgs.push_back(PlatformWideToUtf8(arg));
    pid_t pid = 0;
    return Spawn(spawnArgs, {}, &pid, nullptr, std::move(ended));
}

namespace {

// Built once, on first use. The kernel separates the arguments with NULs; each is quoted before
// joining, so that CommandLineToArgs finds the same list again, with blanks and empty arguments
// intact.
const std::wstring& CommandLine() {
    static const std::wstring line = [] {
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::wstring joined;
        std::size_t start = 0;
        while (start < raw.size()) {
            std::size_t end = raw.find('\0', start);
            if (end == std::string::npos) end = raw.size();
            if (!joined.empty()) joined.push_back(L' ');
            joined += QuoteCommandLineArg(PlatformUtf8ToWide(raw.substr(start, end - start)));
            start = end + 1;
        }
        return joined;
    }();
    return line;
}

}  // namespace

const wchar_t* GetCommandLineW() { return CommandLine().c_str(); }

// The same line in UTF-8, converted once; the pointer leads into a static string and must not be
// freed.
const char* GetCommandLineA() {
    static const std::string narrow = PlatformWideToUtf8(CommandLine());
    return narrow.c_str();
}
