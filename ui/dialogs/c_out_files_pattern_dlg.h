#pragma once
// The "Filename Template" dialog (11351): the output file-name pattern in an edit field, an
// "Insert >>" menu of tags and built-in patterns, and a preview of the name each track of the
// active playlist gets. Every change of the text goes to the output-naming component at once;
// closing only ends the dialog (result 1). The preview follows the playlist and the pattern while
// the dialog is open; during a conversion run the pattern cannot be edited. Main thread.

#include "app_ui/zo_logic_filters.h"
#include "platform/display/dialog_impl.h"
#include "platform/display/dialog_resize.h"
#include "ui/track_list/c_list_column_auto_size.h"

#include <map>
#include <memory>
#include <string>

class IZoQueryInterface;

class COutFilesPatternDlg : public CDialogImpl<COutFilesPatternDlg> {
public:
    enum { IDD = 11351 };
    static constexpr int kInsertButton = 11391;
    static constexpr int kPatternEdit = 11392;
    static constexpr int kPreviewList = 11393;
    static constexpr UINT kFirstTagCommand = 50401;
    static constexpr UINT kLastTagCommand = 50500;
    static constexpr UINT kFirstPatternCommand = 50501;
    static constexpr int kMaxPatterns = 60;
    // The window placement's name in the settings.
    static constexpr const wchar_t* kPlacementName = L"OutFilesPattern";

    explicit COutFilesPatternDlg(IZoQueryInterface* registry);
    ~COutFilesPatternDlg() override;

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;

private:
    class SignalsHandler;

    void OnInitDialog();
    void OnDestroy();
    void ShowInsertMenu();

    IZoQueryInterface* registry_;
    DialogResize resize_;
    CListColumnAutoSize preview_;
    std::unique_ptr<SignalsHandler> handler_;
    CDlgBehavior<> keys_{&m_hWnd};
};

// Runs the dialog modally over parent; always 1 once it ran, -1 when it could not be shown.
INT_PTR RunOutFilesPatternDialog(IZoQueryInterface* registry, HWND parent);
