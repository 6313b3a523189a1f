#pragma once

#include "platform/contained_window.h"

// Fits the columns of a report list-view control to their contents and gives the rest of the
// client width to one stretch column, again whenever the control's size or rows change. The user
// cannot size the columns while it is attached. Main thread only.
class CListColumnAutoSize final : public CMessageMap {
public:
    CListColumnAutoSize();
    ~CListColumnAutoSize();
    CListColumnAutoSize(const CListColumnAutoSize&) = delete;
    CListColumnAutoSize& operator=(const CListColumnAutoSize&) = delete;

    // Subclasses the control and fits it when auto-fit is on. False when already attached or the
    // window is not valid.
    bool Attach(HWND listView);
    // The control, or null when nothing was attached or another subclass now sits above this one
    // (the subclass then stays in place). The header may be sized by the user again.
    HWND Detach();
    bool Attached() const { return list_.m_hWnd != nullptr; }
    // Fits the columns now, auto-fit or not.
    void Refit();

    // Off during bulk changes of the rows; turning it back on does not fit by itself.
    void SetAutoFit(bool on) { autoFit_ = on; }
    bool AutoFit() const { return autoFit_; }
    void SetStretchColumn(int column) { stretchColumn_ = column; }
    int StretchColumn() const { return stretchColumn_; }

    BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;

private:
    void SetRedraw(bool on);
    void AutoSizeColumns();
    void Stretch();
    void SetHeaderSizing(bool sizeable);

    CContainedWindow list_;
    bool autoFit_ = true;
    int stretchColumn_ = 0;
};
