#pragma once
// The reference clock a graph runs on when no filter offers one: monotonic time in 100 ns units.

#include "platform/graph/c_unknown.h"
#include "platform/graph/graph_interfaces.h"

class CSystemClock : public CUnknown, public IReferenceClock {
public:
    CSystemClock(const wchar_t* name, IUnknown* outer);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;
    // Any thread.
    HRESULT GetTime(REFERENCE_TIME* time) override;

    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out);
};

// Monotonic time in 100 ns units: what the system clock reads.
REFERENCE_TIME SteadyClockTime();
