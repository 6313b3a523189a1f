#include "ui/encoding_log_lines.h"

#include "app/zo_program_mgr.h"
#include "playlist/i_zo_encoding_mgr.h"
#include "playlist/playlist_item.h"
#include "tests/playlist/manager_environment.h"
#include "tests/playlist/signalling_queue.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// The message part of each stored line, after its time stamp.
std::vector<std::wstring> Messages(LogLineStore& store) {
    std::vector<std::wstring> messages;
    std::wstring text = store.Text();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(L"\r\n", start);
        std::wstring line = text.substr(start, end - start);
        messages.push_back(line.substr(line.find(L'.')));
        start = end + 2;
    }
    return messages;
}

TEST(EncodingLogLinesTest, TrackStartsEngineLinesAndResultsArriveInOrderOnTheMainThread) {
    ZoProgramMgr registry;
    auto queue = std::make_shared<test::SignallingQueue>();
    registry.RegisterInstance("ZoEncodingMgr", AsRegistered<IZoEncodingMgr>(queue), "");
    auto language = std::make_shared<test::EnglishLanguage>();
    registry.RegisterInstance("ZoMultiLanguage", AsRegistered<IZoMultiLanguage>(language), "");
    EncodingLogLines log(&registry);
    int notices = 0;
    log.SetAddedCallback([&](const LogLineStore::Removal&) { ++notices; });

    auto track = std::make_shared<PlaylistItem>();
    track->meta.Set(MetaType::FilePath, L"/v/a.mp4");
    auto cue = std::make_shared<PlaylistItem>();
    cue->meta.Set(MetaType::FilePath, L"/v/b.mkv");
    cue->meta.Set(MetaType::Subsong, L"02");
    auto stream = std::make_shared<PlaylistItem>();
    stream->kind = kPlaylistItemOther;

    queue->trackStarted(track, 1);
    std::thread worker([&] { queue->log(L"engine says hi"); });
    worker.join();
    ZoTrackFinishedParam ok;
    ok.succeeded = true;
    queue->trackFinished(&ok);
    queue->trackStarted(cue, 2);
    ZoTrackFinishedParam failed;
    failed.message = L"Cannot open the output";
    queue->trackFinished(&failed);
    queue->trackStarted(stream, 3);
    // Nothing is stored before the main thread's loop hands the lines over.
    EXPECT_EQ(log.Store().Count(), 0u);
    Pump();
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(Messages(log.Store()),
              (std::vector<std::wstring>{
                  L". Start encoding, input file: /v/a.mp4",
                  L".     engine says hi",
                  L".     Finished successfully",
                  L". Start encoding, input file: /v/b.mkv, track number: 02",
                  L".     Cannot open the output",
                  L". Start encoding stream",
              }));
}

}  // namespace
