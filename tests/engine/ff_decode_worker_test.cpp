#include "engine/ff_decode_worker.h"

#include "engine/ff_api.h"
#include "engine/ff_log_route.h"
#include "tests/engine/ff_refused_pictures.h"
#include "tests/engine/ff_test_libraries.h"
#include "tests/support/log_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace {

int LinesLike(const std::string& line) {
    std::lock_guard lock(test::g_logLinesMutex);
    return static_cast<int>(std::count(test::g_logLines.begin(), test::g_logLines.end(), line));
}

TEST(FfDecodeWorker, APictureRefusedWithAnotherErrorThanInvalidDataIsDroppedAndCounted) {
    ASSERT_TRUE(test::BindSystemFfmpeg());
    g_ffUtil.av_log_set_level(AV_LOG_QUIET);
    test::TempDir dir;
    const test::RefusedPictures clip = test::MakeRefusedPictures(dir);
    ASSERT_FALSE(clip.file.empty());
    // The clip holds what this test is about: exactly one picture that the decoder refuses with
    // an error other than invalid data.
    ASSERT_EQ(clip.refused, 1);
    ASSERT_EQ(clip.otherAnswers, 1);
    ASSERT_TRUE(RouteFfmpegLog(&test::CollectLogLine));
    for (bool ownThread : {true, false}) {
        SCOPED_TRACE(ownThread ? "own thread" : "caller's thread");
        {
            std::lock_guard lock(test::g_logLinesMutex);
            test::g_logLines.clear();
        }
        AVFormatContext* format = test::OpenTestInput(clip.file);
        ASSERT_NE(format, nullptr);
        const AVCodecParameters* parameters = format->streams[0]->codecpar;
        const AVCodec* codec = g_ffCodec.avcodec_find_decoder(parameters->codec_id);
        AVCodecContext* decoder = g_ffCodec.avcodec_alloc_context3(codec);
        ASSERT_GE(g_ffCodec.avcodec_parameters_to_context(decoder, parameters), 0);
        ASSERT_GE(g_ffCodec.avcodec_open2(decoder, codec, nullptr), 0);
        {
            FfDecodeWorker worker(format, {decoder}, {{/*output=*/0, /*stream=*/0, nullptr}});
            ASSERT_EQ(worker.Start(ownThread), 0);
            int frames = 0;
            FfDecodedBatch batch;
            // Only guards against a worker that never ends.
            for (int visits = 0; visits < 10000; ++visits) {
                batch = worker.Next();
                if (batch.code < 0 || batch.finished) break;
                for (const auto& [output, decoded] : batch.outputs)
                    frames += static_cast<int>(decoded.size());
            }
            EXPECT_EQ(batch.code, 0);
            EXPECT_TRUE(batch.finished);
            EXPECT_EQ(batch.damagedPackets, 1);
            EXPECT_EQ(frames, clip.pictures - 1);
        }
        // The work on the file ends, as a track's does: the next run's lines are new.
        FlushFfmpegLogRepeats(clip.file.string());
        // The decoder gives no reason of its own: the log says what was dropped.
        EXPECT_EQ(LinesLike(clip.file.string() +
                            ": a damaged packet of stream 0 was dropped: Operation not permitted"),
                  1);
        g_ffCodec.avcodec_free_context(&decoder);
        g_ffFormat.avformat_close_input(&format);
    }
    RouteFfmpegLog(nullptr);
}

}  // namespace
