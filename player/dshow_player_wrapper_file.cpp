/*
 * Builds the chain of playback stages for one playlist item, runs it in the player frame, and
 * offers its audio streams, subtitle streams and chapters as menu commands. Attach opens or tears
 * down the graph, and UpdateMenus rebuilds the menu lines from whatever graph is open at that
 * moment. Menu and command handler share the id ranges: an id minus the first of its range is the
 * stream or chapter index. Position ticks, length changes and language reloads come back through
 * the chapter methods, which call UpdateMenus in turn.
 */
#include "player/dshow_player_wrapper_file.h"

#include "app/component_accessor.h"
#include "app/i_zo_base_program_stuff.h"
#include "app/i_zo_multi_language.h"
#include "app/i_zo_playback.h"
#include "platform/display/win_menu.h"
#include "platform/graph/graph_types.h"
#include "platform/win_window.h"
#include "player/graph/ds_player_common.h"
#include "player/graph/ds_player_decoders.h"
#include "player/graph/ds_player_file.h"
#include "player/graph/ds_player_render_audio.h"
#include "player/graph/ds_player_render_video.h"
#include "player/graph/ds_player_switchers.h"
#include "player/stream_menu.h"
#include "playlist/meta_type.h"
#include "playlist/playlist_item.h"

namespace {

// These are the same ids OnCommand accepts, so a new command range has to be entered in both
// places.
const UiUpdateRange kUiUpdates[] = {
    {kAudioFirst, kAudioSeparator, 1},
    {kSubtitleFirst, kSubtitleSeparator, 1},
    {kChapterFirst, kChapterSeparator, 1},
    {kPlayerReservedFirst, kPlayerReservedFirst, 0x101},
    {kPlayerReservedSecond, kPlayerReservedSecond, 0x101},
    {kPlayerHasGraph, kPlayerHasGraph, 0x101},
    {0, 0, 0},
};

// Both ends are included. DeleteMenu just fails for an id the menu does not have, so callers need
// not know how many lines were added last time.
void DeleteItemsInRange(HMENU menu, UINT first, UINT last) {
    for (UINT id = first; id <= last; ++id) DeleteMenu(menu, id, MF_BYCOMMAND);
}

// The sub-menu of the main window's menu registered under the name, null when there is none.
HMENU FindSubMenu(HMENU parent, const char* name) {
    // Passing null through lets lookups be chained: without a main window there is no "playback"
    // menu, and so no "audio" menu in it.
    if (!parent) return nullptr;
    const int position = GetComponent<IZoUiUpdate>()->GetMenuPosition(name, -1);
    return position < 0 ? nullptr : GetSubMenu(parent, position);
}

// Rebuilds a stream sub-menu: its old lines go, the new ones follow a separator.
void RebuildStreamMenu(HMENU menu, IFilterGraph2* graph, REFGUID majorType, UINT first,
                       UINT separator) {
    if (!menu) return;
    // The separator's id closes the range, so the old separator goes together with the old lines.
    DeleteItemsInRange(menu, first, separator);
    // Taken after the deletion and before the new lines: this is the index the first new line will
    // get. With 3 other items left it is 3, and the separator inserted there later pushes the
    // stream lines to 4 and on.
    const int position = GetMenuItemCount(menu);
    std::vector<std::pair<UINT, UINT>> groups;
    // The range stops one short of the separator's id, which must stay free for the separator
    // itself: audio lines get 50281 to 50319.
    std::vector<UINT> marked = AppendStreamLines(menu, ListStreams(graph, majorType), first,
                                                 separator - 1, &groups);
    // No separator is added when the graph gave no lines, so the menu does not end in a bare one.
    if (GetMenuItemCount(menu) > position)
        InsertMenuW(menu, static_cast<UINT>(position), MF_BYPOSITION | MF_SEPARATOR, separator,
                    nullptr);
    auto update = GetComponent<IZoUiUpdate>();
    // Each group gets its own radio mark, so marking a line in one group leaves the marks of the
    // others alone.
    for (const auto& [groupFirst, groupLast] : groups) {
        for (UINT id : marked)
            if (id >= groupFirst && id <= groupLast)
                update->SetRadioMenuItem(id, groupFirst, groupLast, false);
    }
}

}  // namespace

const UiUpdateRange* DshowPlayerWrapperFile::GetUiUpdateMap() { return kUiUpdates; }

DshowPlayerWrapperFile::DshowPlayerWrapperFile(PlayerWrapperCb* callback,
                                               const std::shared_ptr<PlaylistItem>& item)
    : DshowPlayerWrapper(callback) {
    HWND frame = GetComponent<IZoPlayerFrame>()->GetWindow();
    // Each stage wraps the one made before it. The video stage is the outermost, and the control
    // drives the whole chain through it.
    auto* chain = new DsPlayerCommon(DsPlayerCommon::DefaultDumpPath());
    auto* file = new DsPlayerFile(chain);
    auto* decoders = new DsPlayerDecoders(file);
    auto* switchers = new DsPlayerSwitchers(decoders);
    auto* audio = new DsPlayerRenderAudio(switchers);
    auto* video = new DsPlayerRenderVideo(audio, frame);
    Attach(item, std::make_shared<DsPlayerControl>(video, frame));
    LoadChaptersOfGraph();
}

DshowPlayerWrapperFile::~DshowPlayerWrapperFile() {
    // Done here, while the object is still whole, because the teardown calls UpdateMenus and needs
    // this class's members.
    Attach({}, {});
    chapters_.clear();
}

std::shared_ptr<PlayerWrapper> DshowPlayerWrapperFile::Create(
    PlayerWrapperCb* callback, const std::shared_ptr<PlaylistItem>& item, ULONG) {
    auto player = std::make_shared<DshowPlayerWrapperFile>(callback, item);
    // The slots hold the player weakly, so the signals do not keep it alive. They are connected
    // here and not in the constructor because tracking needs the shared pointer, which exists only
    // once construction is over.
    std::weak_ptr<DshowPlayerWrapperFile> weak = player;
    IZoPlayback::SecondsSignal::slot_type onTick([weak](const float&) {
        if (auto self = weak.lock()) self->UpdateCurrentChapter();
    });
    GetComponent<IZoPlayback>()->ConnectPositionChanged(onTick.track_foreign(player),
                                                        boost::signals2::at_back);
    // A new language brings a new menu (its builder listens before any player) and new names for
    // untitled chapters: fill it at once.
    IZoMultiLanguage::LanguageReloadedSignal::slot_type onReload([weak] {
        if (auto self = weak.lock()) self->LoadChaptersOfGraph();
    });
    GetComponent<IZoMultiLanguage>()->ConnectLanguageReloaded(onReload.track_foreign(player));
    return player;
}

// With a control this takes over the frame and opens the item; without one it releases everything
// the first call set up.
void DshowPlayerWrapperFile::Attach(const std::shared_ptr<PlaylistItem>& item,
                                    const std::shared_ptr<DsPlayerControl>& control) {
    auto frame = GetComponent<IZoPlayerFrame>();
    if (control) {
        frame->SetOwner(this);
        control_ = control;
        // Control and callback are in place before Open, since a graph event may make this player
        // read its chapters through control_.
        control_->AddGraphCallback(this);
        std::wstring path;
        bool running = false;
        if (item && item->GetMeta(MetaType::ItemPath, path) && SUCCEEDED(control_->Open(path))) {
            auto mediaControl = control_->Graph().As<IMediaControl>();
            running = mediaControl && SUCCEEDED(mediaControl->Run());
            SIZE size{};
            if (running && control_->GetNativeVideoSize(size))
                frame->SetVideoSize(size.cx, size.cy);
        }
        // A missing item or path, a failed Open and a failed Run all end here with a closed graph,
        // so the player reads Stopped and the menus offer no streams.
        if (!running) control_->Close();
        UpdateMenus();
        return;
    }
    std::shared_ptr<DsPlayerControl> held = control_;
    if (held) {
        // Closed before the frame is released: if the frame then calls DetachFrame, the state is
        // already Stopped and no state change is reported.
        held->Close();
        held->RemoveGraphCallback(this);
    }
    frame->ReleaseOwner(this);
    UpdateMenus();
    control_.reset();
}

// FALSE leaves the message to other handlers, and result is written only for a command this player
// took.
BOOL DshowPlayerWrapperFile::ProcessWindowMessage(HWND, UINT msg, WPARAM wParam, LPARAM,
                                                  LRESULT& result, DWORD mapId) {
    if (mapId != 0 || msg != WM_COMMAND) return FALSE;
    if (!OnCommand(LOWORD(wParam))) return FALSE;
    result = 0;
    return TRUE;
}

bool DshowPlayerWrapperFile::OnCommand(UINT id) {
    ComPtr<IFilterGraph2> graph = control_ ? control_->Graph() : ComPtr<IFilterGraph2>();
    if (id >= kAudioFirst && id <= kAudioSeparator) {
        // The list is read anew, not kept from the menu, so the index is right as long as the
        // streams come in the same order: 50283 picks index 2.
        SelectStream(ListStreams(graph.Get(), MEDIATYPE_Audio), static_cast<int>(id - kAudioFirst));
        UpdateMenus();
    } else if (id >= kChapterFirst && id <= kChapterSeparator) {
        // No menu update here: the mark moves when a later position tick finds the new chapter.
        GoToChapter(id - kChapterFirst);
    } else if (id >= kPlayerReservedFirst && id <= kPlayerHasGraph) {
        // Reserved commands: accepted, nothing to do.
    } else if (id >= kSubtitleFirst && id <= kSubtitleSeparator) {
        SelectStream(ListStreams(graph.Get(), MEDIATYPE_Subtitle),
                     static_cast<int>(id - kSubtitleFirst));
        UpdateMenus();
    } else {
        return false;
    }
    return true;
}

void DshowPlayerWrapperFile::OnGraphEvent(long code, LONG_PTR param1, LONG_PTR param2) {
    DshowPlayerWrapper::OnGraphEvent(code, param1, param2);
    if (code == EC_LENGTH_CHANGED) LoadChaptersOfGraph();
}

void DshowPlayerWrapperFile::LoadChaptersOfGraph() {
    chapters_ = LoadChapters(control_ ? control_->Graph().Get() : nullptr);
    currentChapter_ = 0;
    UpdateCurrentChapter();
    // Needed even after UpdateCurrentChapter, which returns without a rebuild when no chapter has
    // started yet, although the chapter list may have changed.
    UpdateMenus();
}

void DshowPlayerWrapperFile::UpdateCurrentChapter() {
    const float position = control_ ? control_->GetPosition(-1.0f) : -1.0f;
    UINT id = 0;
    // The map is sorted by start time, so the last chapter that has begun wins. With starts 0, 60
    // and 120 and position 75, id becomes 50170, then 50171, and the loop stops at 120. Without a
    // position, -1 leaves id at 0.
    for (const auto& [start, name] : chapters_) {
        if (start > position) break;
        id = id == 0 ? kChapterFirst : id + 1;
    }
    // This runs on every position tick, so the menus are rebuilt only when the chapter changes.
    if (id == currentChapter_) return;
    currentChapter_ = id;
    UpdateMenus();
}

void DshowPlayerWrapperFile::GoToChapter(size_t index) {
    if (index >= chapters_.size() || !control_) return;
    auto chapter = chapters_.begin();
    std::advance(chapter, index);
    // Chapter starts are in seconds, the graph counts units of 100 ns: 90.5 s becomes 905000000.
    control_->SetPositionTime(static_cast<REFERENCE_TIME>(chapter->first * 10000000.0));
}

void DshowPlayerWrapperFile::UpdateMenus() {
    auto update = GetComponent<IZoUiUpdate>();
    HWND mainWindow = GetComponent<IZoBaseProgramStuff>()->GetMainWindow();
    HMENU playback = FindSubMenu(mainWindow ? GetMenu(mainWindow) : nullptr, "playback");
    ComPtr<IFilterGraph2> graph = control_ ? control_->Graph() : ComPtr<IFilterGraph2>();
    RebuildStreamMenu(FindSubMenu(playback, "audio"), graph.Get(), MEDIATYPE_Audio, kAudioFirst,
                      kAudioSeparator);
    if (HMENU subs = FindSubMenu(playback, "subs")) {
        RebuildStreamMenu(subs, graph.Get(), MEDIATYPE_Subtitle, kSubtitleFirst,
                          kSubtitleSeparator);
        update->Enable(kPlayerHasGraph, static_cast<bool>(graph), false);
    }
    if (HMENU navigate = FindSubMenu(playback, "navigate")) {
        DeleteItemsInRange(navigate, kChapterFirst, kChapterSeparator);
        // A closed graph (ended, stopped, its frame gone) has nothing left to move through.
        if (graph && !chapters_.empty()) {
            AppendMenuW(navigate, MF_SEPARATOR, kChapterSeparator, nullptr);
            // Ids follow the map's order, which is what lets GoToChapter take the id's offset as
            // an index.
            UINT id = kChapterFirst;
            for (const auto& [start, name] : chapters_)
                AppendMenuW(navigate, MF_STRING, id++, name.c_str());
            update->SetRadioMenuItem(currentChapter_, kChapterFirst, kChapterSeparator, false);
        }
    }
    update->UpdateNow(false);
}

void RegisterFilePlayer() {
    // Players have to be made through Create, as the constructor alone connects neither ticks nor
    // language reloads.
    GetComponent<IZoPlayback>()->RegisterPlayerFactory(&DshowPlayerWrapperFile::Create,
                                                       kPlayerMediaVideo);
}
