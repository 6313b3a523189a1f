#pragma once
// The file player: builds the full stage chain for one file item, plays it into the player frame,
// and offers the file's audio and subtitle streams and its chapters as menu commands.

#include <map>
#include <memory>
#include <string>

#include "app/zo_ui_update_map.h"
#include "player/dshow_player_wrapper.h"

struct PlaylistItem;

// Menu command ids of the file player.
enum : UINT {
    kPlayerReservedFirst = 50155,  // reserved: registered disabled, accepted and ignored
    kPlayerReservedSecond = 50156,
    kPlayerHasGraph = 50157,
    kChapterFirst = 50170,
    kChapterSeparator = 50280,
    kAudioFirst = 50281,
    kAudioSeparator = 50320,
    kSubtitleFirst = 50321,
    kSubtitleSeparator = 50400,
};

class DshowPlayerWrapperFile final : public DshowPlayerWrapper,
                                     public ZoUiUpdateMap<DshowPlayerWrapperFile> {
public:
    DshowPlayerWrapperFile(PlayerWrapperCb* callback, const std::shared_ptr<PlaylistItem>& item);
    ~DshowPlayerWrapperFile() override;

    // The player factory registered for video files.
    static std::shared_ptr<PlayerWrapper> Create(PlayerWrapperCb* callback,
                                                 const std::shared_ptr<PlaylistItem>& item,
                                                 ULONG id);
    static const UiUpdateRange* GetUiUpdateMap();

    // Map 0: the stream, subtitle and chapter commands.
    BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;
    void OnGraphEvent(long code, LONG_PTR param1, LONG_PTR param2) override;
    void UpdateMenus() override;

    void LoadChaptersOfGraph();
    void UpdateCurrentChapter();
    void GoToChapter(size_t index);
    const std::map<double, std::wstring>& Chapters() const { return chapters_; }

private:
    void Attach(const std::shared_ptr<PlaylistItem>& item,
                const std::shared_ptr<DsPlayerControl>& control);
    bool OnCommand(UINT id);

    std::map<double, std::wstring> chapters_;
    UINT currentChapter_ = 0;
};

// Registers the file player with the playback component for video files.
void RegisterFilePlayer();
