/*
 * Gathers log text from the encoding queue's signals, the preview's error signal and the program
 * log receiver into one store. Each source ends in AppendLogLine, which stamps the line, puts it
 * in the inbox and wakes a hidden window; that window's message handler runs Drain, which moves
 * the whole batch into the store and calls the added callback once. The constructor creates the
 * window before it connects any source, and the destructor takes things down in the opposite
 * order.
 */
#include "ui/encoding_log_lines.h"

#include "app/component_accessor.h"
#include "app/i_zo_multi_language.h"
#include "app/i_zo_playback.h"
#include "platform/program_log.h"
#include "playlist/i_zo_encoding_mgr.h"
#include "playlist/playlist_item.h"
#include "ui/player/playback_error_text.h"

#include <ctime>

namespace {

constexpr UINT kDrainMessage = WM_APP + 0x1A0;
constexpr UINT kFinishedTextId = 407;
constexpr UINT kStartSubsongTextId = 408;
constexpr UINT kStartTextId = 409;

}  // namespace

EncodingLogLines::EncodingLogLines(IZoQueryInterface* registry)
    : registry_(registry), window_(this, 0) {
    // The window exists before the first connection is made, so a line that arrives during the
    // rest of the constructor can already post its wake-up message.
    window_.Create(L"Message", HWND_MESSAGE, RECT{}, L"", 0);
    auto queue = ComponentAccessor<IZoEncodingMgr>(registry_).Get();
    connections_.emplace_back(
        queue->ConnectTrackStarted([this](const std::shared_ptr<PlaylistItem>& item,
                                          const unsigned long&) { OnTrackStarted(item); }));
    connections_.emplace_back(
        queue->ConnectLog([this](const std::wstring& line) { AppendLogLine(line, false); }));
    connections_.emplace_back(
        queue->ConnectTrackFinished([this](const ZoTrackFinishedParam* result) {
            // A null result writes no line. A failed track logs the message it carries, a
            // successful one the text built by FormatString.
            if (!result) return;
            if (!result->succeeded) {
                AppendLogLine(result->message, false);
                return;
            }
            std::wstring text;
            ComponentAccessor<IZoMultiLanguage>(registry_).Get()->FormatString(
                text, kFinishedTextId, L"Finished successfully");
            AppendLogLine(text, false);
        }));
    // The preview's failures: the item that cannot be played, with its path.
    connections_.emplace_back(ComponentAccessor<IZoPlayback>(registry_).Get()->ConnectError(
        [this](const std::shared_ptr<PlaylistItem>&, const std::wstring& message) {
            AppendLogLine(PlaybackErrorLine(message, /*fileNameOnly=*/false), false);
        },
        boost::signals2::at_back));
    SetProgramLogReceiver([this](const std::wstring& line) { AppendLogLine(line, false); });
}

EncodingLogLines::~EncodingLogLines() {
    // The receiver and the connected lambdas hold this object's pointer, so they are detached
    // before the window and the members they use go away.
    SetProgramLogReceiver(nullptr);
    connections_.clear();
    window_.DestroyWindow();
}

void EncodingLogLines::AppendLogLine(const std::wstring& message, bool trackStart) {
    // The time is taken here, on the calling thread, so the stamp shows when the line was reported
    // and not when it was stored.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Post is true just for the line that finds the inbox empty: three lines posted before a drain
    // cause one message, and one Drain takes all three.
    if (inbox_.Post(LogLineStore::FormatLine(local, message, trackStart)) && window_.m_hWnd)
        PostMessageW(window_.m_hWnd, kDrainMessage, 0, 0);
}

BOOL EncodingLogLines::ProcessWindowMessage(HWND, UINT msg, WPARAM, LPARAM, LRESULT& result,
                                            DWORD) {
    if (msg != kDrainMessage) return FALSE;
    Drain();
    result = 0;
    return TRUE;
}

void EncodingLogLines::OnTrackStarted(const std::shared_ptr<PlaylistItem>& item) {
    std::wstring text;
    if (item && item->kind == kPlaylistItemOther) {
        text = L"Start encoding stream";
    } else {
        std::wstring path;
        std::wstring subsong;
        if (item) item->GetMeta(MetaType::FilePath, path);
        auto language = ComponentAccessor<IZoMultiLanguage>(registry_).Get();
        // A subsong value selects the text with a track number. A null item ends in the other
        // branch with an empty path, so the start is still logged.
        if (item && item->GetMeta(MetaType::Subsong, subsong))
            language->FormatString(text, kStartSubsongTextId,
                                   L"Start encoding, input file: %s, track number: %s", path,
                                   subsong);
        else language->FormatString(text, kStartTextId, L"Start encoding, input file: %s", path);
    }
    AppendLogLine(text, true);
}

void EncodingLogLines::Drain() {
    std::vector<std::wstring> lines = inbox_.TakeAll();
    if (lines.empty()) return;
    // Sums the removals of the whole batch, because the callback runs once for it. With 500 lines
    // stored, three new ones push out three old ones: firstLineShift becomes -3 and removedChars
    // the three lengths plus 6.
    LogLineStore::Removal last;
    for (std::wstring& line : lines) {
        LogLineStore::Removal removal = store_.Add(std::move(line));
        last.removedChars += removal.removedChars;
        last.firstLineShift += removal.firstLineShift;
    }
    if (added_) added_(last);
}
