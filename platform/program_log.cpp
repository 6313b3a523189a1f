#include "platform/program_log.h"

#include "platform/wide_text.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

// Never destroyed: the settings store reports from its destructor, which may run among the
// statics at exit.
std::mutex& ReceiverLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

// guarded by ReceiverLock()
ProgramLogReceiver& Receiver() {
    static auto* receiver = new ProgramLogReceiver;
    return *receiver;
}

}  // namespace

void WriteProgramLog(const std::wstring& line) {
    std::lock_guard lock(ReceiverLock());
    std::fprintf(stderr, "%s\n", PlatformWideToUtf8(line).c_str());
    if (Receiver()) {
        try {
            Receiver()(line);
        } catch (...) {
            // The line is on stderr: a failing receiver loses nothing.
        }
    }
}

void WriteProgramLog(std::string_view component, const std::wstring& line) {
    WriteProgramLog(L"[" + std::wstring(component.begin(), component.end()) + L"] " + line);
}

void ReportToProgramLog(std::string_view component, const char* format, ...) noexcept {
    char line[8192] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    try {
        WriteProgramLog(component, PlatformUtf8ToWide(line));
    } catch (...) {
        std::fprintf(stderr, "[%.*s] %s\n", static_cast<int>(component.size()), component.data(),
                     line);
    }
}

void SetProgramLogReceiver(ProgramLogReceiver receiver) {
    std::lock_guard lock(ReceiverLock());
    Receiver() = std::move(receiver);
}
