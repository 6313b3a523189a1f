#pragma once
// The source list panel's dialog (203): the track list 1301 and the settings list 1305 with
// full-row selection (the settings rows ruled in the button-face colour), the status line 1302 and
// the "Settings" row (its caption bold and larger), kept in place as the panel is resized. Its
// logic may show, hide or move controls and then send WM_APP_REINIT_RESIZE, which makes the
// current arrangement the one that later resizes keep. Main thread.

#include "app_ui/control_font_holder.h"
#include "platform/display/dialog_impl.h"
#include "platform/display/dialog_resize.h"
#include "ui/encoding/c_status_static.h"

class CSourceDlg : public CDialogImpl<CSourceDlg> {
public:
    enum { IDD = 203 };
    static constexpr int kTrackList = 1301;
    static constexpr int kStatusLine = 1302;
    static constexpr int kSettingsTitle = 1303;
    static constexpr int kHideButton = 1304;
    static constexpr int kSettingsList = 1305;

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;

private:
    void InitResize(HWND hWnd);

    CStatusStatic status_;
    ControlFontHolder titleFont_;
    DialogResize resize_;
};
