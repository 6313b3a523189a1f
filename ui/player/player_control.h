#pragma once
// The controls the player's dialogs share, as mixins of the host logic L, which chains their
// messages from its own handler. L names its controls and buttons:
//   ControlPlayback<L>: L::kPlaybackCommands, relayed to the main window as they are;
//   ControlProgress<L>: L::ProgressIds() (the seek bar, its texts and seek buttons);
//   ControlVolume<L>:   L::VolumeIds() (the volume bar and volume buttons);
// PlayerControl<L> combines the three with the keys and the wheel the video window relays.
// Main thread.

#include "ui/player/player_key_relay.h"
#include "ui/player/progress_control.h"
#include "ui/player/volume_control.h"

#include "platform/win_window.h"

#include <cstdint>

template <class L>
class ControlPlayback {
protected:
    BOOL ProcessPlaybackMessage(UINT msg, WPARAM wParam, LRESULT& lResult) {
        return RelayPlayerCommand(L::kPlaybackCommands, msg, wParam, lResult) ? TRUE : FALSE;
    }
};

template <class L>
class ControlProgress : public ProgressControl {
protected:
    ControlProgress() : ProgressControl(L::ProgressIds()) {}
};

template <class L>
class ControlVolume : public VolumeControl {
protected:
    ControlVolume() : VolumeControl(L::VolumeIds()) {}
};

template <class L>
class PlayerControl : public ControlPlayback<L>,
                      public ControlProgress<L>,
                      public ControlVolume<L> {
protected:
    // With a dialog: the seek and volume controls follow the playback into it; null lets go. Both
    // bars' tips subclass the dialog too, so they let go of it in the reverse order.
    void AttachPlayerControls(IZoQueryInterface* registry, HWND dialog) {
        if (dialog) {
            this->AttachProgress(registry, dialog);
            this->AttachVolume(registry, dialog);
        } else {
            this->AttachVolume(registry, nullptr);
            this->AttachProgress(registry, nullptr);
        }
    }

    // Keys, the wheel, then the playback, seek and volume controls, in that order.
    BOOL ProcessPlayerControlMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& lResult) {
        if (msg >= WM_KEYDOWN && msg <= 0x0109) {
            if (!ForwardPlayerKey(msg, wParam)) return FALSE;
            lResult = 0;
            return TRUE;
        }
        if (msg == WM_MOUSEWHEEL) {
            ForwardPlayerWheel(static_cast<short>(HIWORD(static_cast<std::uintptr_t>(wParam))));
            lResult = 1;
            return TRUE;
        }
        return this->ProcessPlaybackMessage(msg, wParam, lResult) ||
                       this->ProcessProgressMessage(msg, wParam, lParam, lResult) ||
                       this->ProcessVolumeMessage(msg, wParam, lParam, lResult)
                   ? TRUE
                   : FALSE;
    }
};
