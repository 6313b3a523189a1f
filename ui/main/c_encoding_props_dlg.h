#pragma once
// The encoding settings panel's dialog (215): video and audio settings as rows of a label and a
// combo box; the combo boxes take the panel's width as it is resized, the labels keep their
// place; the captions "Video" and "Audio" are set in a larger font. Its logic is
// EncodingPropsLogic. Main thread.

#include "app_ui/control_font_holder.h"
#include "platform/display/dialog_impl.h"
#include "platform/display/dialog_resize.h"

class CEncodingPropsDlg : public CDialogImpl<CEncodingPropsDlg> {
public:
    enum { IDD = 215 };

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;

private:
    DialogResize resize_;
    ControlFontHolder videoCaptionFont_;
    ControlFontHolder audioCaptionFont_;
};
