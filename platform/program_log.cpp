#include "platform/program_log.h"

#include "platform/wide_text.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex& ReceiverLock() {
    static std::mutex lock;
    return lock;
}

// guarded by ReceiverLock()
ProgramLogReceiver& Receiver() {
    static ProgramLogReceiver receiver;
    return receiver;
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

void SetProgramLogReceiver(ProgramLogReceiver receiver) {
    std::lock_guard lock(ReceiverLock());
    Receiver() = std::move(receiver);
}
