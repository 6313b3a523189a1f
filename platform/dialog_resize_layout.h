#pragma once
// Keeps a dialog's controls in place as it is resized: each listed control keeps its distance to
// the right or bottom edge (moves) or grows with the dialog (sizes), from the layout the dialog had
// when Init was called. UI thread only.

#include "platform/win_dialog.h"

#include <vector>

class DialogResizeLayout {
public:
    enum : DWORD { kSizeX = 0x1, kSizeY = 0x2, kMoveX = 0x4, kMoveY = 0x8, kRepaint = 0x10 };
    struct Entry {
        int id;
        DWORD flags;
    };

    // Records the client size and the places of the controls; ids without a control are skipped.
    void Init(HWND dialog, const std::vector<Entry>& entries, bool keepMinimum);
    // Places the controls for a client area of cx by cy. With keepMinimum, never smaller than the
    // layout Init saw, so controls are not pushed over each other.
    void Apply(int cx, int cy) const;

private:
    struct Placed {
        HWND control;
        DWORD flags;
        RECT rect;  // in the dialog's client area, at Init
    };
    HWND dialog_ = nullptr;
    SIZE initial_{};
    bool keepMinimum_ = true;
    std::vector<Placed> placed_;
};
