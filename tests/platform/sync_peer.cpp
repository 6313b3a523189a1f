// A second process for the tests of named objects: takes the named mutex "<id>-m", sets the named
// event "<id>-r", waits for "<id>-x", then either releases the mutex and ends ("release") or ends
// while still owning it ("die").

#include "platform/win_sync.h"

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    std::string id = argv[1];
    std::wstring base(id.begin(), id.end());
    HANDLE mutex = CreateMutexW(nullptr, FALSE, (base + L"-m").c_str());
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, (base + L"-r").c_str());
    HANDLE leave = CreateEventW(nullptr, TRUE, FALSE, (base + L"-x").c_str());
    if (!mutex || !ready || !leave) return 3;
    if (WaitForSingleObject(mutex, 5000) != WAIT_OBJECT_0) return 4;
    SetEvent(ready);
    if (WaitForSingleObject(leave, 10000) != WAIT_OBJECT_0) return 5;
    if (std::string(argv[2]) == "die") std::_Exit(7);
    ReleaseMutex(mutex);
    return 0;
}
