#pragma once
// Keeps a dialog's controls in place as it is resized: each listed control moves or grows with the
// change of the client size since Init, by its rules. Optionally it adds a size grip in the lower
// right corner (hidden while the dialog is maximised) and makes the size at Init the smallest the
// dialog can be given: WM_GETMINMAXINFO answers it and the layout never goes below it. UI thread.
//
// The dialog calls Init in WM_INITDIALOG and passes its messages to ProcessMessage.

#include "platform/win_types.h"

#include <vector>

class DialogResize {
public:
    enum Rule : unsigned {
        SizeX = 0x1,
        SizeY = 0x2,
        MoveX = 0x4,
        MoveY = 0x8,
        Repaint = 0x10,  // invalidates the control after each move
        CenterX = 0x20,  // keeps the control centred horizontally
    };
    struct Entry {
        int id;
        unsigned rules;
    };
    struct Options {
        bool gripper = false;
        bool minTrackSize = false;
    };
    // The size grip's control id and its side in pixels.
    static constexpr int kGripperId = 59393;
    static constexpr int kGripperSize = 16;

    // Takes the current client size and control rectangles as the reference; again after controls
    // were moved on purpose. Ids without a control are skipped. The gripper is made once.
    void Init(HWND dialog, const std::vector<Entry>& entries, Options options);
    void Init(HWND dialog, const std::vector<Entry>& entries);  // no grip, no minimum
    // Lays the controls out for the dialog's current client size.
    void Layout();
    // The client size at Init.
    SIZE ReferenceSize() const { return reference_; }
    // WM_SIZE lays the controls out and shows the grip unless maximised (not consumed); with the
    // minimum track size, WM_GETMINMAXINFO is answered (consumed, result 0).
    bool ProcessMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

private:
    struct Item {
        int id;
        unsigned rules;
        RECT rect;  // at Init, in the dialog's client coordinates
    };
    HWND dialog_ = nullptr;
    SIZE reference_{};
    SIZE minWindow_{};  // the window size at Init
    Options options_;
    std::vector<Item> items_;
};
