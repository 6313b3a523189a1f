#pragma once
// The dialog of a splitter area (214 side by side, 217 one above the other): two pane placeholders
// and the bar 2202 between them. It has no behaviour of its own; its logic lays the panes out.
// Main thread.

#include "platform/display/dialog_impl.h"
#include "platform/msg_map.h"

// The control ids of both splitter area dialogs.
struct SplitterAreaControls {
    static constexpr int kPaneFirst = 2201;  // 214: left pane
    static constexpr int kBar = 2202;
    static constexpr int kPaneSecond = 2203;  // 214: right pane
    static constexpr int kPaneUpper = 2204;   // 217
    static constexpr int kPaneLower = 2206;   // 217
};

template <int DialogId>
class CSplitterAreaDlg : public CDialogImpl<CSplitterAreaDlg<DialogId>>,
                         public SplitterAreaControls {
public:
    enum { IDD = DialogId };

    BEGIN_MSG_MAP(CSplitterAreaDlg)
    END_MSG_MAP()
};
