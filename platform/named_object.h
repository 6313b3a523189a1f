#pragma once
// Internal to the platform layer: events and mutexes shared by name with other processes.

#include "platform/kernel_object.h"

#include <string>

namespace kernel {

// Null with the last error set when the object cannot be made. existed: another handle (of this
// or another process) had the name open already. A name already used by the other kind fails.
std::shared_ptr<KernelObject> OpenNamedEvent(const std::wstring& name, bool manualReset,
                                             bool initialState, bool create, bool* existed);
std::shared_ptr<KernelObject> OpenNamedMutex(const std::wstring& name, bool* existed);

// The folder of the user's shared objects (made on first use, mode 0700); empty when none is safe.
std::string SharedObjectFolder();

// Local event operations shared with named ones.
class EventLike : public KernelObject {
public:
    virtual void Set() = 0;
    virtual void Reset() = 0;
};

class MutexLike : public KernelObject {
public:
    // False when the calling thread does not own it.
    virtual bool Release(DWORD threadId) = 0;
};

}  // namespace kernel
