#include "platform/crash_report_handler.h"

#include "platform/wide_text.h"

#include <execinfo.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

extern char** environ;

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kMaxFrames = 64;
// Tries of the next number when a crash file of that name exists already.
constexpr unsigned kMaxNameTries = 1000;

// Everything the handler needs, made before any fault: it only fills in the file's number.
struct Setup {
    std::string reporter;
    std::vector<std::string> arguments;
    std::string stem;       // folder and prefix
    std::string extension;  // with its dot, or empty
    std::vector<char*> argv;
    std::vector<char> path;  // the crash file's path, written by the handler
};

std::atomic<Setup*> g_setup{nullptr};
// The thread that is reporting; 0 while none.
std::atomic<pid_t> g_reportingThread{0};
// Set by the reporter's child when its exec failed; the parent reads it once the child is gone.
volatile sig_atomic_t g_execFailed = 0;

alignas(16) char g_signalStack[64 * 1024];
alignas(16) char g_childStack[16 * 1024];

// Async-signal-safe output: plain write(2) and hand-made number formatting.
class Out {
public:
    explicit Out(int fd) : fd_(fd) {}
    bool ok() const { return ok_; }

    Out& Text(const char* text) {
        Write(text, std::strlen(text));
        return *this;
    }
    Out& Decimal(unsigned long long value) {
        char digits[24];
        std::size_t n = 0;
        do {
            digits[sizeof digits - 1 - n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value && n < sizeof digits);
        Write(digits + sizeof digits - n, n);
        return *this;
    }
    Out& Hex(unsigned long long value) {
        char digits[18] = {'0', 'x'};
        for (int i = 0; i < 16; ++i) digits[17 - i] = "0123456789abcdef"[(value >> (4 * i)) & 0xF];
        Write(digits, sizeof digits);
        return *this;
    }

private:
    void Write(const char* data, std::size_t length) {
        while (ok_ && length > 0) {
            const ssize_t written = ::write(fd_, data, length);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                ok_ = false;
                return;
            }
            data += written;
            length -= static_cast<std::size_t>(written);
        }
    }

    int fd_;
    bool ok_ = true;
};

const char* SignalName(int signal) {
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

void WriteRegisters(Out& out, const void* context) {
    if (!context) return;
    const auto* uc = static_cast<const ucontext_t*>(context);
    out.Text("registers:\n");
#if defined(__x86_64__)
    const struct {
        const char* name;
        int index;
    } registers[] = {{"rax", REG_RAX}, {"rbx", REG_RBX},   {"rcx", REG_RCX}, {"rdx", REG_RDX},
                     {"rsi", REG_RSI}, {"rdi", REG_RDI},   {"rbp", REG_RBP}, {"rsp", REG_RSP},
                     {"r8", REG_R8},   {"r9", REG_R9},     {"r10", REG_R10}, {"r11", REG_R11},
                     {"r12", REG_R12}, {"r13", REG_R13},   {"r14", REG_R14}, {"r15", REG_R15},
                     {"rip", REG_RIP}, {"eflags", REG_EFL}};
    for (const auto& r : registers)
        out.Text("  ")
            .Text(r.name)
            .Text(" ")
            .Hex(static_cast<unsigned long long>(uc->uc_mcontext.gregs[r.index]))
            .Text("\n");
#elif defined(__aarch64__)
    for (int i = 0; i < 31; ++i)
        out.Text("  x").Decimal(i).Text(" ").Hex(uc->uc_mcontext.regs[i]).Text("\n");
    out.Text("  sp ").Hex(uc->uc_mcontext.sp).Text("\n  pc ").Hex(uc->uc_mcontext.pc).Text("\n");
#else
    out.Text("  (not recorded on this processor)\n");
#endif
}

// Opens a new crash file, numbered from the milliseconds since boot (32 bits), the next number when
// the name is taken. -1 when none can be made.
int CreateCrashFile(Setup& setup) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    auto number = static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
    const std::size_t stemLength = setup.stem.size();
    for (unsigned tries = 0; tries < kMaxNameTries; ++tries, ++number) {
        char digits[12];
        std::size_t n = 0;
        std::uint32_t value = number;
        do {
            digits[sizeof digits - 1 - n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value);
        if (stemLength + n + setup.extension.size() + 1 > setup.path.size()) return -1;
        char* end = setup.path.data();
        std::memcpy(end, setup.stem.data(), stemLength);
        end += stemLength;
        std::memcpy(end, digits + sizeof digits - n, n);
        end += n;
        std::memcpy(end, setup.extension.data(), setup.extension.size());
        end[setup.extension.size()] = '\0';
        const int fd = ::open(setup.path.data(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return -1;
    }
    return -1;
}

bool WriteReport(int fd, int signal, const siginfo_t* info, const void* context) {
    Out out(fd);
    out.Text("crash report\nsignal ")
        .Decimal(static_cast<unsigned>(signal))
        .Text(" (")
        .Text(SignalName(signal))
        .Text("), code ")
        .Decimal(info ? static_cast<unsigned>(info->si_code) : 0u)
        .Text(", address ")
        .Hex(info ? reinterpret_cast<unsigned long long>(info->si_addr) : 0ull)
        .Text("\nprocess ")
        .Decimal(static_cast<unsigned>(::getpid()))
        .Text(", thread ")
        .Decimal(static_cast<unsigned long long>(::syscall(SYS_gettid)))
        .Text("\n");
    WriteRegisters(out, context);
    out.Text("stack:\n");
    if (!out.ok()) return false;
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    backtrace_symbols_fd(frames, count, fd);
    return out.Text("end\n").ok();
}

int ExecReporter(void* data) {
    auto* setup = static_cast<Setup*>(data);
    execve(setup->reporter.c_str(), setup->argv.data(), environ);
    g_execFailed = 1;
    _exit(127);
}

bool StartReporter(Setup& setup) {
    g_execFailed = 0;
    // A child that shares the memory and runs on a stack of its own until it has replaced itself
    // with the reporter (the parent waits until then): no fork handler runs in a process whose
    // locks the faulting thread may hold, and nothing is copied.
    const pid_t child = clone(ExecReporter, g_childStack + sizeof g_childStack,
                              CLONE_VM | CLONE_VFORK | SIGCHLD, &setup);
    if (child < 0) return false;
    if (g_execFailed) {
        ::waitpid(child, nullptr, 0);
        return false;
    }
    return true;
}

[[noreturn]] void TakeDefaultCourse(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    _exit(CrashReportedExitCode(signal));
}

void OnFatalSignal(int signal, siginfo_t* info, void* context) {
    const auto self = static_cast<pid_t>(::syscall(SYS_gettid));
    pid_t idle = 0;
    if (!g_reportingThread.compare_exchange_strong(idle, self)) {
        // A second fault while writing the report ends the process at once; another thread's fault
        // waits for the report in progress, which ends the process.
        if (idle == self) _exit(CrashReportedExitCode(signal));
        for (;;) pause();
    }
    Setup* setup = g_setup.load();
    if (!setup) TakeDefaultCourse(signal);
    const int fd = CreateCrashFile(*setup);
    if (fd < 0) TakeDefaultCourse(signal);
    const bool written = WriteReport(fd, signal, info, context);
    ::close(fd);
    if (written && StartReporter(*setup)) _exit(CrashReportedExitCode(signal));
    ::unlink(setup->path.data());
    TakeDefaultCourse(signal);
}

}  // namespace

void InstallCrashReportHandler(const CrashReportSetup& input) {
    // The old setup is never freed: a handler running on another thread may still read it.
    auto* setup = new Setup;
    setup->reporter = PlatformWideToUtf8(input.reporter);
    std::string folder = PlatformWideToUtf8(input.folder);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    setup->stem = folder + PlatformWideToUtf8(input.prefix);
    if (!input.extension.empty()) setup->extension = "." + PlatformWideToUtf8(input.extension);
    // Room for the stem, ten digits, the extension and the NUL.
    setup->path.assign(setup->stem.size() + 10 + setup->extension.size() + 1, '\0');
    for (const std::wstring& argument : input.arguments)
        setup->arguments.push_back(PlatformWideToUtf8(argument));
    setup->argv.push_back(setup->reporter.data());
    for (std::string& argument : setup->arguments) setup->argv.push_back(argument.data());
    setup->argv.push_back(setup->path.data());
    setup->argv.push_back(nullptr);
    g_setup.store(setup);

    // The first backtrace loads the unwinder, which allocates: done here, not in the handler.
    void* frames[1];
    backtrace(frames, 1);

    stack_t stack{};
    stack.ss_sp = g_signalStack;
    stack.ss_size = sizeof g_signalStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    // SA_NODEFER lets a fault inside the handler reach it again, which then ends the process.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals) sigaction(signal, &action, nullptr);
}
