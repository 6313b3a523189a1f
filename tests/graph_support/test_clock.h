/*
 * Gives a graph a time that stands still until the test calls Set; the value is atomic, so graph
 * threads can read it meanwhile.
 */
#pragma once
// A reference clock the test moves by hand.

#include <atomic>

#include "platform/graph/c_unknown.h"
#include "platform/graph/graph_interfaces.h"

class TestClock final : public CUnknown, public IReferenceClock {
public:
    TestClock() : CUnknown(L"test clock", nullptr) {}
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IReferenceClock) {
            return GetInterface(static_cast<IReferenceClock*>(this), out);
        }
        return CUnknown::NonDelegatingQueryInterface(iid, out);
    }
    HRESULT GetTime(REFERENCE_TIME* time) override {
        *time = now_;
        return S_OK;
    }
    // Takes a value earlier than the last one too, and wakes nobody.
    void Set(REFERENCE_TIME time) { now_ = time; }

private:
    std::atomic<REFERENCE_TIME> now_{0};
};
