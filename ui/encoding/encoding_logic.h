#pragma once
// The modal "Encoding" dialog's behaviour: once shown it runs the tracks through the encoding queue
// (waiting inside the queue's call, which keeps the messages flowing), shows the stored progress
// figures on a 100 ms timer, mirrors them on the taskbar button and ends itself with 1 when the
// run ended by itself or 2 when it was cancelled. Main thread, except where the queue's progress
// and time signals store their figures.

#include "app_ui/zo_base_logic.h"
#include "app_ui/zo_show_on_start.h"
#include "ui/encoding/encoding_progress.h"
#include "ui/encoding/encoding_run.h"

#include <boost/signals2/connection.hpp>

#include <vector>

class IZoQueryInterface;

class EncodingLogic final : public ZoBaseLogic, public ZoShowOnStart<EncodingLogic> {
public:
    static constexpr UINT_PTR kTimerId = 191;
    static constexpr int kStartCommand = 1904;

    EncodingLogic(IZoQueryInterface* registry, const std::vector<unsigned long>& trackIds);
    ~EncodingLogic() override;

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;
    bool OnWindowChanged(HWND previous) override;

    // Brings the texts, the bar and the taskbar button up to the stored figures.
    void OnTimer();
    // The run starts once the dialog is on screen, from the message loop, not inside the show.
    void OnFirstShow() { StartEncoding(); }

private:
    void StartEncoding();
    void OnStarted();
    void OnFinished();

    IZoQueryInterface* registry_;
    EncodingRun run_;
    EncodingProgress progress_;
    std::vector<boost::signals2::scoped_connection> connections_;
};

// Runs the dialog modally over parent for these tracks, through the registered skin manager first.
// Returns 1 when the run ended by itself, 2 when it was cancelled, 0 when none of the tracks was
// left to run, -1 when no dialog could be shown (also without a registered skin manager); a
// skin's own dialog result is returned unchanged.
INT_PTR RunEncodingDialog(IZoQueryInterface* registry, const std::vector<unsigned long>& trackIds,
                          HWND parent);
