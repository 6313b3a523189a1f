#pragma once
// Keeps a dialog's controls in place as it is resized: each listed control moves or grows with the
// change of the client size since Init, by its rule. Main thread.

#include "platform/win_types.h"

#include <vector>

class DialogResize {
public:
    enum Rule : unsigned {
        SizeX = 1,
        SizeY = 2,
        MoveX = 4,
        MoveY = 8,
        CenterX = 16,  // keeps the control centred horizontally
    };
    struct Entry {
        int id;
        unsigned rules;
    };

    // Takes the current client size and control rectangles as the reference; again after controls
    // were moved on purpose.
    void Init(HWND dialog, const std::vector<Entry>& entries);
    // Lays the controls out for the dialog's current client size.
    void Layout();
    // The client size at Init.
    SIZE ReferenceSize() const { return reference_; }

private:
    struct Item {
        int id;
        unsigned rules;
        RECT rect;  // at Init, in the dialog's client coordinates
    };
    HWND dialog_ = nullptr;
    SIZE reference_{};
    std::vector<Item> items_;
};
