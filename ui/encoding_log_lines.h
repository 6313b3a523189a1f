#pragma once

#include "platform/contained_window.h"
#include "ui/log_line_inbox.h"
#include "ui/log_line_store.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <memory>
#include <vector>

class IZoQueryInterface;
struct PlaylistItem;

// The program's log, kept for the log window: each converted track's start, the engine's own
// messages and each track's result, the preview's failures and what the other layers write to
// the program log (platform/program_log.h), time-stamped. Lines from any thread reach the store on
// the main thread in their arrival order, through a message-only window. Made and destroyed on the
// main thread.
class EncodingLogLines final : public CMessageMap {
public:
    // Told on the main thread after lines were stored, with what the last one pushed out.
    using AddedCallback = std::function<void(const LogLineStore::Removal& removal)>;

    explicit EncodingLogLines(IZoQueryInterface* registry);
    ~EncodingLogLines();
    EncodingLogLines(const EncodingLogLines&) = delete;
    EncodingLogLines& operator=(const EncodingLogLines&) = delete;

    void SetAddedCallback(AddedCallback callback) { added_ = std::move(callback); }
    LogLineStore& Store() { return store_; }
    // Any thread.
    void AppendLogLine(const std::wstring& message, bool trackStart);

    BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;

private:
    void OnTrackStarted(const std::shared_ptr<PlaylistItem>& item);
    void Drain();

    IZoQueryInterface* registry_;
    LogLineStore store_;
    LogLineInbox inbox_;
    CContainedWindow window_;
    AddedCallback added_;
    std::vector<boost::signals2::scoped_connection> connections_;
};
