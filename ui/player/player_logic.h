#pragma once
// The player controls panel's logic (dialog 208, or the skin's dialog of that id): its playback and
// volume buttons are relayed to the main window as commands; the volume trackbar sets the volume as
// it is dragged or clicked and follows it, with a tip telling the level in percent and decibels;
// the level icons a skin's dialog may have show the level band. Main thread.

#include "app/zo_base_logic.h"
#include "ui/player/trackbar_click_pos_explicit.h"
#include "ui/player/trackbar_tooltip.h"

#include <boost/signals2.hpp>

#include <memory>

class IZoQueryInterface;

class PlayerLogic final : public ZoBaseLogic {
public:
    static constexpr int kVolumeBar = 1702;

    explicit PlayerLogic(IZoQueryInterface* registry) : registry_(registry) {}

    IZoQueryInterface* Registry() const { return registry_; }

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;
    bool OnWindowChanged(HWND previous) override;

private:
    HWND Bar() const;
    void ApplyVolume(int volume);
    void OnVolumeScroll(WORD code, WORD position);

    IZoQueryInterface* registry_;
    HWND tips_ = nullptr;
    std::unique_ptr<TrackbarClickPosExplicit> click_;
    std::unique_ptr<TrackbarTooltip> tip_;
    boost::signals2::scoped_connection volume_;
};
