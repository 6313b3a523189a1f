#include "engine/sws_helper.h"

#include "engine/ff_api.h"
#include "engine/ff_guarded_calls.h"
#include "tests/engine/ff_test_libraries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int kSourceWidth = 64;
constexpr int kSourceHeight = 48;
constexpr int kWidth = 40;
constexpr int kHeight = 30;

class SwsHelperTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(test::BindSystemFfmpeg()); }
};

using Frame = std::shared_ptr<AVFrame>;

// A yuv420p source whose pixels depend on the seed, so that two pictures never match.
Frame Source(int seed) {
    Frame frame = FfNewFrame();
    frame->width = kSourceWidth;
    frame->height = kSourceHeight;
    frame->format = AV_PIX_FMT_YUV420P;
    EXPECT_GE(g_ffUtil.av_frame_get_buffer(frame.get(), 0), 0);
    for (int plane = 0; plane < 3; ++plane) {
        const int width = plane ? kSourceWidth / 2 : kSourceWidth;
        const int height = plane ? kSourceHeight / 2 : kSourceHeight;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                frame->data[plane][y * frame->linesize[plane] + x] = static_cast<std::uint8_t>(
                    seed * 37 + plane * 11 + x * 3 + y * 5);
            }
        }
    }
    return frame;
}

Frame Scale(SwsHelper& helper, const AVFrame* source) {
    AVFrame* scaled = nullptr;
    EXPECT_GE(helper.Scale(source, &scaled), 0);
    return Frame(scaled, FfFrameFree);
}

std::shared_ptr<SwsHelper> MakeHelper() {
    std::shared_ptr<SwsHelper> helper;
    EXPECT_EQ(SwsHelper::Create(kSourceWidth, kSourceHeight, AV_PIX_FMT_YUV420P, kWidth, kHeight,
                                AV_PIX_FMT_YUV420P, 1, helper),
              0);
    return helper;
}

// The visible pixels of a picture, plane after plane.
std::vector<std::uint8_t> Pixels(const AVFrame& frame) {
    std::vector<std::uint8_t> pixels;
    for (int plane = 0; plane < 3; ++plane) {
        const int width = plane ? (frame.width + 1) / 2 : frame.width;
        const int height = plane ? (frame.height + 1) / 2 : frame.height;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = frame.data[plane] + y * frame.linesize[plane];
            pixels.insert(pixels.end(), row, row + width);
        }
    }
    return pixels;
}

// What a helper of its own makes of the picture: its first picture, in a buffer made for it alone.
std::vector<std::uint8_t> Expected(int seed) {
    auto helper = MakeHelper();
    Frame source = Source(seed);
    return Pixels(*Scale(*helper, source.get()));
}

// Pictures go out in buffers that serve again once let go: a held picture keeps its pixels while
// later ones are made, and a buffer that serves again carries the new picture whole.
TEST_F(SwsHelperTest, HeldPicturesKeepTheirPixelsWhileBuffersServeAgain) {
    auto helper = MakeHelper();
    std::vector<Frame> held;
    for (int seed = 0; seed < 4; ++seed) held.push_back(Scale(*helper, Source(seed).get()));
    for (int round = 0; round < 3; ++round) {
        // Let every other picture go and make new ones in their place.
        for (std::size_t i = 1; i < held.size(); i += 2) {
            held[i].reset();
            held[i] = Scale(*helper, Source(10 * (round + 1) + static_cast<int>(i)).get());
        }
    }
    for (std::size_t i = 0; i < held.size(); ++i) {
        const int seed = i % 2 ? 30 + static_cast<int>(i) : static_cast<int>(i);
        ASSERT_EQ(held[i]->width, kWidth);
        ASSERT_EQ(held[i]->height, kHeight);
        ASSERT_EQ(held[i]->format, AV_PIX_FMT_YUV420P);
        EXPECT_EQ(Pixels(*held[i]), Expected(seed)) << "picture " << i;
    }
}

TEST_F(SwsHelperTest, PicturesOutliveTheHelper) {
    auto helper = MakeHelper();
    std::vector<Frame> held;
    for (int seed = 0; seed < 3; ++seed) held.push_back(Scale(*helper, Source(seed).get()));
    helper.reset();
    for (int seed = 0; seed < 3; ++seed)
        EXPECT_EQ(Pixels(*held[static_cast<std::size_t>(seed)]), Expected(seed));
}

// Converts() tells whether a picture comes back in a buffer of its own or shares the source's;
// a source of a new geometry midway gets converted from then on.
TEST_F(SwsHelperTest, ConvertsUnlessTheSourceAlreadyHasTheDestinationShape) {
    const struct {
        int width;
        int height;
        int format;
        bool converts;
    } cases[] = {
        {kSourceWidth, kSourceHeight, AV_PIX_FMT_YUV420P, false},
        {kWidth, kHeight, AV_PIX_FMT_YUV420P, true},
        {kSourceWidth, kSourceHeight, AV_PIX_FMT_YUV444P, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " format " +
                     std::to_string(c.format));
        std::shared_ptr<SwsHelper> helper;
        ASSERT_EQ(SwsHelper::Create(c.width, c.height, c.format, kSourceWidth, kSourceHeight,
                                    AV_PIX_FMT_YUV420P, 1, helper),
                  0);
        EXPECT_EQ(helper->Converts(), c.converts);
        // The picture the helper was set up for, then one of the source shape proper.
        Frame first = FfNewFrame();
        first->width = c.width;
        first->height = c.height;
        first->format = c.format;
        ASSERT_GE(g_ffUtil.av_frame_get_buffer(first.get(), 0), 0);
        for (AVBufferRef* buffer : first->buf) {
            if (buffer) std::memset(buffer->data, 0, buffer->size);
        }
        Frame picture = Scale(*helper, first.get());
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->buf[0]->buffer == first->buf[0]->buffer, !c.converts);
        Frame source = Source(1);
        picture = Scale(*helper, source.get());
        EXPECT_FALSE(helper->Converts());
        EXPECT_EQ(picture->buf[0]->buffer, source->buf[0]->buffer);
    }
}

// A source whose format or size the probe did not learn (its first pictures were damaged) is set
// up from its first picture; a destination without a format is refused.
TEST_F(SwsHelperTest, ASourceNotKnownYetIsSetUpFromItsFirstPicture) {
    for (const auto& [width, height, format] :
         {std::tuple{kSourceWidth, kSourceHeight, -1}, std::tuple{0, 0, int{AV_PIX_FMT_YUV420P}}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " format " +
                     std::to_string(format));
        std::shared_ptr<SwsHelper> helper;
        ASSERT_EQ(SwsHelper::Create(width, height, format, kWidth, kHeight, AV_PIX_FMT_YUV420P, 1,
                                    helper),
                  0);
        EXPECT_TRUE(helper->Converts());
        Frame source = Source(2);
        Frame picture = Scale(*helper, source.get());
        ASSERT_TRUE(picture);
        EXPECT_EQ(Pixels(*picture), Expected(2));
    }
    std::shared_ptr<SwsHelper> helper;
    EXPECT_EQ(SwsHelper::Create(kSourceWidth, kSourceHeight, AV_PIX_FMT_YUV420P, kWidth, kHeight,
                                -1, 1, helper),
              AVERROR_UNKNOWN);
    EXPECT_FALSE(helper);
}

}  // namespace
