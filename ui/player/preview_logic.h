#pragma once
// The preview panel's logic: on the panel's first show the player frame is made over the panel's
// whole client area, following its size. The embedded video takes no mouse or keyboard input.
// Main thread.

#include "app_ui/zo_base_logic.h"
#include "app_ui/zo_show_on_start.h"

class IZoQueryInterface;

class PreviewLogic final : public ZoBaseLogic, public ZoShowOnStart<PreviewLogic> {
public:
    explicit PreviewLogic(IZoQueryInterface* registry) : registry_(registry) {}

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override {
        return ZoShowOnStart<PreviewLogic>::ProcessWindowMessage(hWnd, uMsg, wParam, lParam,
                                                                 lResult, dwMsgMapID);
    }
    bool OnWindowChanged(HWND) override { return true; }
    void OnFirstShow();

private:
    IZoQueryInterface* registry_;
};
