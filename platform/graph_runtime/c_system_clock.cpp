/*
 * Serves as a reference clock by reading the C++ steady clock, which setting the wall clock does
 * not move.
 */
#include "platform/graph_runtime/c_system_clock.h"

#include <chrono>

CSystemClock::CSystemClock(const wchar_t* name, IUnknown* outer) : CUnknown(name, outer) {}

HRESULT CSystemClock::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (iid == IID_IReferenceClock) {
        return GetInterface(static_cast<IReferenceClock*>(this), out);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, out);
}

HRESULT CSystemClock::GetTime(REFERENCE_TIME* time) {
    if (!time) {
        return E_POINTER;
    }
    *time = SteadyClockTime();
    return S_OK;
}

HRESULT CSystemClock::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
    return CreateObject(outer, iid, out,
                        [outer] { return new CSystemClock(L"system clock", outer); });
}

REFERENCE_TIME SteadyClockTime() {
    // The epoch is the steady clock's own, so a single reading means little and differences count.
    // The division drops the remainder: 1,234,567 ns gives 12,345 units.
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
}
