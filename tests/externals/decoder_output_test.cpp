// The decoders write their pictures and sound within their output buffers, at every picture size
// and in every layout: FFmpeg's writes are invisible to the sanitisers, so a pattern in the
// padding past each buffer shows what went past its end, in any build.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/text_convert.h"
#include "platform/graph/com_runtime.h"
#include "platform/graph/graph_utils.h"
#include "platform/graph/video_picture.h"
#include "tests/externals/playback_graph.h"
#include "tests/graph_support/test_sink.h"
#include "tests/support/graph_run.h"
#include "tests/support/test_media.h"

namespace {

// What the sink takes of the decoder: one of the output types it offers, as offered or with its
// rows bottom-up.
struct Layout {
    const char* name;
    GUID subtype;
    GUID format;
    bool bottomUp;
};

// Order matters: the test keeps the top-down picture of a size and compares the bottom-up one with
// it, so the top-down RGB32 entry must stand before the bottom-up one.
const Layout kLayouts[] = {
    {"rgb32 top-down", MEDIASUBTYPE_RGB32, FORMAT_VideoInfo2, false},
    {"rgb32 bottom-up", MEDIASUBTYPE_RGB32, FORMAT_VideoInfo, true},
    {"i420", MEDIASUBTYPE_I420, FORMAT_VideoInfo, false},
};

struct Played {
    int frames = 0;
    int overruns = 0;
    std::vector<PlayedSample> samples;
};

// Plays the clip's first stream of the major type through its decoder into a guarding sink that
// takes the decoder's output type of the layout (null: the first that connects), without a
// clock, to the end.
Played PlayThroughDecoder(const std::filesystem::path& clip, const GUID& major,
                          const Layout* layout) {
    // The checks here are EXPECT and not ASSERT because ASSERT needs a function that returns void.
    // A failed step is recorded and the code goes on, except where it returns early with zero
    // frames.
    Played played;
    ComPtr<IFilterGraph2> graph;
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IFilterGraph2,
                               graph.OutVoid()),
              S_OK);
    EXPECT_EQ(graph.As<IMediaFilter>()->SetSyncSource(nullptr), S_OK);
    ComPtr<IBaseFilter> source;
    EXPECT_EQ(CoCreateInstance(CLSID_LAVSplitterSource, nullptr, CLSCTX_ALL, IID_IBaseFilter,
                               source.OutVoid()),
              S_OK);
    EXPECT_EQ(source.As<IFileSourceFilter>()->Load(Utf8ToWide(clip.string()).c_str(), nullptr),
              S_OK);
    EXPECT_EQ(graph->AddFilter(source.Get(), L"Source"), S_OK);
    ComPtr<IPin> stream;
    for (const ComPtr<IPin>& pin : PinsOf(source.Get())) {
        // Only the first pin of the kind is kept; the source's other pins stay unconnected.
        if (!stream && FirstType(pin.Get()).majortype == major) {
            stream = pin;
        }
    }
    if (!stream) {
        ADD_FAILURE() << "no stream of the kind";
        return played;
    }
    ComPtr<IBaseFilter> decoder;
    EXPECT_EQ(CoCreateInstance(major == MEDIATYPE_Video ? CLSID_LAVVideo : CLSID_LAVAudio, nullptr,
                               CLSCTX_ALL, IID_IBaseFilter, decoder.OutVoid()),
              S_OK);
    EXPECT_EQ(graph->AddFilter(decoder.Get(), L"Decoder"), S_OK);
    EXPECT_EQ(graph->ConnectDirect(stream.Get(), GetInputPin(decoder.Get()).Get(), nullptr), S_OK);

    TestSinkOptions options;
    options.majors = {major};
    options.guard = true;
    ComPtr<TestSink> sink(new TestSink(options));
    EXPECT_EQ(graph->AddFilter(sink.Get(), L"Sink"), S_OK);
    ComPtr<IPin> decoded = GetOutputPin(decoder.Get());
    if (layout) {
        CMediaType wanted;
        ComPtr<IEnumMediaTypes> offered;
        EXPECT_EQ(decoded->EnumMediaTypes(offered.Out()), S_OK);
        // The caller owns each type the enumerator hands out, so the loop's step frees it. What is
        // kept must therefore be a copy.
        for (AM_MEDIA_TYPE* t = nullptr; offered && offered->Next(1, &t, nullptr) == S_OK;
             DeleteMediaType(t)) {
            // A null major type in wanted means that nothing was found yet, so the first match
            // stays even if the decoder offers the same pair again.
            if (wanted.majortype == GUID_NULL && t->subtype == layout->subtype &&
                t->formattype == layout->format) {
                wanted = CMediaType(*t);
            }
        }
        if (wanted.majortype == GUID_NULL) {
            ADD_FAILURE() << "the decoder offers no " << layout->name;
            return played;
        }
        // The header lies in wanted's own copy of the format, so a change here alters what is
        // asked for and not the decoder's offer.
        BITMAPINFOHEADER* header = const_cast<BITMAPINFOHEADER*>(PictureHeaderOf(wanted));
        // In RGB a negative height means top-down rows, so an offered -240 becomes 240 to ask for
        // bottom-up. A height already positive is left alone.
        if (layout->bottomUp && header->biHeight < 0) {
            header->biHeight = -header->biHeight;
        }
        EXPECT_EQ(graph->ConnectDirect(decoded.Get(), sink->Pin(), &wanted), S_OK);
    } else {
        EXPECT_EQ(graph->ConnectDirect(decoded.Get(), sink->Pin(), nullptr), S_OK);
    }
    ComPtr<IMediaControl> control = graph.As<IMediaControl>();
    EXPECT_PRED1(test::RunGoesAhead, control->Run());
    EXPECT_TRUE(WaitForEvent(graph.Get(), EC_COMPLETE));
    // The graph is stopped before the sink is read, so its counts and samples no longer change.
    control->Stop();
    played.frames = sink->Received();
    played.overruns = sink->Overruns();
    played.samples = sink->Played();
    return played;
}

class DecoderOutputTest : public ::testing::Test {
protected:
    // The decoders and the splitter are created by class id, which works only once the libraries
    // are registered.
    void SetUp() override { UseBuiltFilterLibraries(); }
};

TEST_F(DecoderOutputTest, PicturesOfEverySizeAndLayoutStayWithinTheirBuffers) {
    // Of these widths only 8 is a multiple of 8, and 37x21 is odd both ways, so a decoder writing
    // whole blocks of pixels would reach past the end of a row.
    const std::pair<int, int> sizes[] = {{2, 2}, {8, 8}, {14, 14}, {30, 30}, {426, 240}, {37, 21}};
    for (const auto& [width, height] : sizes) {
        const std::filesystem::path clip = test::Media::Make(test::SizedVideoClip(width, height));
        std::vector<BYTE> topDown;
        for (const Layout& layout : kLayouts) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " " + layout.name);
            Played played = PlayThroughDecoder(clip, MEDIATYPE_Video, &layout);
            // The count shows that pictures did arrive; without it, no overruns among no frames
            // would pass.
            EXPECT_EQ(played.frames, 25);
            EXPECT_EQ(played.overruns, 0);
            // Only RGB32 goes on to the comparison, which counts on four bytes a pixel in one
            // plane. Without samples there is no first picture to take, and the frame count has
            // already failed.
            if (layout.subtype != MEDIASUBTYPE_RGB32 || played.samples.empty()) {
                continue;
            }
            // The same picture either way up: no line was written over by its neighbour.
            const PlayedSample& first = played.samples.front();
            // Four-byte pixels need no padding at the row's end: 37x21 gives rows of 148 bytes and
            // a picture of 3,108. The length is asserted before the copy, which reads that many
            // bytes.
            const std::size_t stride = static_cast<std::size_t>(width) * 4;
            ASSERT_EQ(first.length, static_cast<long>(stride * height));
            std::vector<BYTE> bytes(stride * height);
            std::memcpy(bytes.data(), first.pcm.data(), bytes.size());
            if (!layout.bottomUp) {
                topDown = bytes;
                continue;
            }
            // If the top-down run gave no picture, topDown is empty and the test ends here, before
            // memcmp could read from it.
            ASSERT_EQ(topDown.size(), bytes.size());
            for (int row = 0; row < height; ++row) {
                // Row 0 from the top is the last one stored bottom-up: at 37x21 it is compared
                // with row 20, which starts at byte 2,960.
                EXPECT_EQ(std::memcmp(topDown.data() + row * stride,
                                      bytes.data() + (height - 1 - row) * stride, stride),
                          0)
                    << "row " << row;
            }
        }
    }
}

TEST_F(DecoderOutputTest, SoundStaysWithinItsBuffers) {
    for (const char* name : {"mp4_h264_aac", "ogv_theora_vorbis", "mkv_h264_2audio_sub"}) {
        SCOPED_TRACE(name);
        Played played = PlayThroughDecoder(test::Media::Get(name), MEDIATYPE_Audio, nullptr);
        // The number of sound buffers is not fixed here; it is enough that some came, so that the
        // overrun check has something to judge.
        EXPECT_GT(played.frames, 0);
        EXPECT_EQ(played.overruns, 0);
    }
}

}  // namespace
