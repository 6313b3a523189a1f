#pragma once
// Runs an update once per burst of changes: the first change of a burst posts a message to a
// message-only window of its own, and the update runs when the message loop reaches it, after the
// changes posted or sent meanwhile. Each change costs a flag, however long the burst. Made, used
// and destroyed on the main thread; an update still waiting when it goes never runs.

#include "platform/contained_window.h"

#include <functional>

class BurstUpdate final : public CMessageMap {
public:
    explicit BurstUpdate(std::function<void()> update);
    ~BurstUpdate();
    BurstUpdate(const BurstUpdate&) = delete;
    BurstUpdate& operator=(const BurstUpdate&) = delete;

    // A change: the update runs when the loop next reaches the posted message.
    void Schedule();

    BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;

private:
    std::function<void()> update_;
    CContainedWindow window_;
    bool posted_ = false;  // the message is on its way; the update runs when it comes
};
