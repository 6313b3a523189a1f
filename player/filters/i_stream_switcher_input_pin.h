#pragma once
// Asked of a switcher input to learn whether it is the one passed through.

#include "platform/graph/com_base.h"

struct IStreamSwitcherInputPin : IUnknown {
    // True when this pin is its filter's active input. Any thread.
    virtual bool IsActive() = 0;

protected:
    ~IStreamSwitcherInputPin() = default;
};

REELSMITH_INTERFACE_ID(IStreamSwitcherInputPin, 0x1ED29E4D, 0x118D, 0x476A, 0xBB, 0xD9, 0xAA, 0xA7,
                       0x3D, 0x36, 0x00, 0xD7);
