/*
 * The fakes override a part of their `Empty` base classes and keep their state in plain members.
 * Code under test calls them through the interfaces, and a test then reads the recorded calls or
 * values. In the other direction, a test drives playback and the view through setters that store
 * the new value first and then fire the signal, so a slot that reads back sees the new value.
 * Slots run inside the setter call, before it returns. Writing a public field directly changes
 * what the getter answers but tells no listener.
 */
#pragma once
// Stand-ins for the components the main window's commands reach: playback, volume, the list
// view and the command-state store, each recording what it was asked and firing its signals when
// the test changes it.

#include "app/i_zo_playback.h"
#include "app/i_zo_playback_volume.h"
#include "app/i_zo_ui_update.h"
#include "engine/i_zo_rs_presets.h"
#include "playlist/i_zo_playlist_fill.h"
#include "playlist/i_zo_playlist_mgr.h"
#include "playlist/i_zo_playlist_view.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace test {

// Commands such as `Play` or `Stop` only append their name to `calls`, in call order. They leave
// `state` alone and fire nothing, so a test that needs the player to react must call `SetState`
// itself.
class FakePlayback final : public ZoPlaybackEmpty {
public:
    std::vector<std::string> calls;
    ZoPlayerState state = ZoPlayerState::Stopped;
    void SetState(ZoPlayerState s) {
        state = s;
        stateChanged_(s);
    }

    float position = 0.0f;
    float duration = -1.0f;
    void FirePosition(float seconds) {
        position = seconds;
        positionChanged_(seconds);
    }
    void FireDuration(float seconds) {
        duration = seconds;
        durationChanged_(seconds);
    }
    // Listeners get a null item and id 0 even when `current` is set, so a slot under test must
    // cope with a null item.
    void FireItemStarted() { itemStarted_(nullptr, 0); }

    std::vector<float> seeks;
    // Takes a fraction, whereas `position` is in seconds, so the two are kept apart: after
    // `SetPosition(0.5f)` on a fresh object, `seeks` holds 0.5 while `GetPosition` still answers 0
    // and no signal has fired.
    void SetPosition(float fraction) override { seeks.push_back(fraction); }

    void PlayNext() override { calls.push_back("PlayNext"); }
    void PlayPrevious() override { calls.push_back("PlayPrevious"); }
    boost::signals2::connection ConnectItemStarted(const ItemSignal::slot_type& slot,
                                                   Position at) override {
        return itemStarted_.connect(slot, at);
    }
    float GetPosition() override { return position; }
    boost::signals2::connection ConnectPositionChanged(const SecondsSignal::slot_type& slot,
                                                       Position at) override {
        return positionChanged_.connect(slot, at);
    }
    float GetDuration() override { return duration; }
    boost::signals2::connection ConnectDurationChanged(const SecondsSignal::slot_type& slot,
                                                       Position at) override {
        return durationChanged_.connect(slot, at);
    }
    void Play() override { calls.push_back("Play"); }
    void TogglePlayPause() override { calls.push_back("TogglePlayPause"); }
    void TogglePause() override { calls.push_back("TogglePause"); }
    void Stop() override { calls.push_back("Stop"); }
    void Restart() override { calls.push_back("Restart"); }
    std::shared_ptr<PlaylistItem> current;
    std::shared_ptr<PlaylistItem> GetCurrentItem(ULONG* itemId) override {
        // The id is 1 for whatever item is current and 0 for none; callers that don't want it may
        // pass null.
        if (itemId) *itemId = current ? 1 : 0;
        return current;
    }
    ZoPlayerState GetState() override { return state; }
    boost::signals2::connection ConnectStateChanged(const StateSignal::slot_type& slot,
                                                    Position position) override {
        return stateChanged_.connect(slot, position);
    }

private:
    StateSignal stateChanged_;
    SecondsSignal positionChanged_;
    SecondsSignal durationChanged_;
    ItemSignal itemStarted_;
};

class FakeVolume final : public ZoPlaybackVolumeEmpty {
public:
    std::vector<bool> setMuteCalls;
    // There is no comparison with the old value: setting the same state twice records two calls
    // and fires twice. A slot that always calls the setter back would therefore recurse without
    // end. `SetVolume` works the same way, and stores the number without clamping it.
    void SetMute(bool mute) override {
        setMuteCalls.push_back(mute);
        muted_ = mute;
        muteChanged_(mute);
    }
    bool GetMute() override { return muted_; }
    std::vector<int> volumeCalls;
    void SetVolume(int volume) override {
        volumeCalls.push_back(volume);
        volume_ = volume;
        volumeChanged_(volume);
    }
    int GetVolume() override { return volume_; }
    boost::signals2::connection ConnectVolumeChanged(
        const VolumeSignal::slot_type& slot, boost::signals2::connect_position position) override {
        return volumeChanged_.connect(slot, position);
    }
    boost::signals2::connection ConnectMuteChanged(
        const MuteSignal::slot_type& slot, boost::signals2::connect_position position) override {
        return muteChanged_.connect(slot, position);
    }

private:
    bool muted_ = false;
    MuteSignal muteChanged_;
    int volume_ = 50;
    VolumeSignal volumeChanged_;
};

class FakeView final : public ZoPlaylistViewEmpty {
public:
    // Replaces the whole selection and fires once, even if the ids are the same as before. The
    // focused id is independent of it and changes only through `Focus`.
    void Select(std::vector<unsigned long> ids) {
        selected_ = std::move(ids);
        selectionChanged_();
    }
    // From now on a removed track leaves the selection, which reports the change once a removal,
    // or a burst of them, is over, as the list view does.
    void FollowRemovals(IZoPlaylistMgr& playlists) {
        // Assigning to a scoped connection drops the one it held, so a second call follows the new
        // manager instead of the old one. The slots capture `this`, and the members disconnect
        // them when the view is destroyed.
        removals_ = playlists.ConnectItemRemoved(
            [this](PlaylistItemId id) {
                auto at = std::find(selected_.begin(), selected_.end(), id);
                // Removing a track that isn't selected must not report a selection change.
                if (at == selected_.end()) return;
                selected_.erase(at);
                // With 3, 5 and 7 selected, a burst that removes 5 and 7 fires nothing until it
                // ends, then once, with only 3 left. Outside a burst, the same two removals fire
                // twice.
                if (bursting_) moved_ = true;
                else selectionChanged_();
            },
            boost::signals2::at_back);
        bursts_ = playlists.ConnectBulkRemove(
            [this](bool on) {
                bursting_ = on;
                // The exchange clears `moved_` before the slots run, so a later burst that touches
                // no selected track ends silently.
                if (!on && std::exchange(moved_, false)) selectionChanged_();
            },
            boost::signals2::at_back);
    }
    void Focus(unsigned long id) {
        focused_ = id;
        focusChanged_();
    }

    unsigned long GetFocusedItemId() override { return focused_; }
    boost::signals2::connection ConnectFocusChanged(
        const ChangeSignal::slot_type& slot, boost::signals2::connect_position position) override {
        return focusChanged_.connect(slot, position);
    }
    // Overwrites whatever the caller's vector held; the ids come in the order given to `Select`,
    // not sorted.
    void GetSelectedItemIds(std::vector<unsigned long>& ids) override { ids = selected_; }
    int GetSelectedCount() override { return static_cast<int>(selected_.size()); }
    boost::signals2::connection ConnectSelectionChanged(
        const ChangeSignal::slot_type& slot, boost::signals2::connect_position position) override {
        return selectionChanged_.connect(slot, position);
    }

private:
    std::vector<unsigned long> selected_;
    unsigned long focused_ = 0;
    ChangeSignal selectionChanged_;
    ChangeSignal focusChanged_;
    boost::signals2::scoped_connection removals_;
    boost::signals2::scoped_connection bursts_;
    bool bursting_ = false;
    bool moved_ = false;
};

// Keeps the last enabled and checked state given for each id.
class RecordingUiUpdate final : public ZoUiUpdateEmpty {
public:
    std::map<UINT, bool> enabled;
    // Counts repeated calls with an unchanged value too, which `enabled` alone can't show.
    std::map<UINT, int> enableCalls;
    std::map<UINT, bool> checked;
    std::map<UINT, WORD> registered;

    bool RemoveUpdateElement(UINT id) override { return registered.erase(id) == 1; }
    bool AddUpdateElement(UINT id, WORD type) override {
        // `emplace` doesn't overwrite: adding an id twice answers false and keeps the first type.
        // `Enable` and `SetCheck` don't look here, so they also accept ids that were never added.
        return registered.emplace(id, type).second;
    }
    bool Enable(UINT id, bool enable, bool) override {
        enabled[id] = enable;
        ++enableCalls[id];
        return true;
    }
    bool SetCheck(UINT id, bool check, bool) override {
        checked[id] = check;
        return true;
    }
    std::vector<HWND> childContainers;
    bool AddChildWindowContainer(HWND window) override {
        childContainers.push_back(window);
        return true;
    }
};

// A catalogue of named presets; the current one is whatever was set last.
class ListPresets final : public ZoRsPresetsEmpty {
public:
    std::vector<PresetSettings> catalogue;
    PresetSettings current;
    int setCount = 0;

    PresetSettings GetCurrentPreset(bool*) override { return current; }
    // The preset needn't be in `catalogue`, and setting an equal one again still raises
    // `setCount`.
    void SetCurrentPreset(const PresetSettings& preset) override {
        current = preset;
        ++setCount;
    }
    bool GetPreset(int index, PresetSettings& preset) override {
        // The sign is tested before the cast to an unsigned index. With three presets, 0 to 2
        // succeed; -1 and 3 answer false and leave `preset` as it was.
        if (index < 0 || index >= static_cast<int>(catalogue.size())) return false;
        preset = catalogue[static_cast<std::size_t>(index)];
        return true;
    }
    int GetPresetCount() override { return static_cast<int>(catalogue.size()); }
};

// The two vectors grow together, so `replaceFlags[i]` belongs to `openedLists[i]`. The paths are
// only recorded; no playlist receives them.
class RecordingFill final : public ZoPlaylistFillEmpty {
public:
    std::vector<std::vector<std::wstring>> openedLists;
    std::vector<bool> replaceFlags;

    void OpenPathList(const std::vector<std::wstring>& paths, bool replaceAndPlay) override {
        openedLists.push_back(paths);
        replaceFlags.push_back(replaceAndPlay);
    }
};

}  // namespace test
