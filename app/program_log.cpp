#include "app/program_log.h"

#include "app/text_convert.h"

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
    if (Receiver()) {
        try {
            Receiver()(line);
            return;
        } catch (...) {
            // Falls through to stderr: a line is never lost for a failing receiver.
        }
    }
    std::fprintf(stderr, "%s\n", WideToUtf8(line).c_str());
}

void SetProgramLogReceiver(ProgramLogReceiver receiver) {
    std::lock_guard lock(ReceiverLock());
    Receiver() = std::move(receiver);
}
