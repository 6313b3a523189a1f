/*
 * Drives the splitter filters through their COM interfaces, both as a source that opens a file
 * itself and as a filter that pulls bytes from an upstream reader. Some tests only load a file and
 * inspect pins, media types, stream selection or chapters. Others build graphs ending in TestSink
 * filters, whose flushes, segments and queued samples show what the splitter did. The pulled
 * graphs read through a TestByteReader, which can hold reads past a chosen offset, so a test can
 * tell whether a pause, seek or stop depends on them. In each, the load or the input connection
 * comes first, because the output pins follow from the streams found there.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "app/text_convert.h"
#include "platform/graph/com_runtime.h"
#include "platform/graph/graph_utils.h"
#include "player/filters/ds_audio_switcher_filter.h"
#include "tests/externals/playback_graph.h"
#include "tests/externals/test_byte_reader.h"
#include "tests/graph_support/test_sink.h"
#include "tests/support/graph_run.h"
#include "tests/support/pump_messages.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_media.h"

namespace {

class SplitterTest : public ::testing::Test {
protected:
    void SetUp() override { UseBuiltFilterLibraries(); }

    // Returns a new source with no file loaded. A failed creation is recorded with EXPECT, as
    // gtest's ASSERT macros return without a value and so cannot be used in a function that
    // returns one.
    static ComPtr<IBaseFilter> Source() {
        ComPtr<IBaseFilter> source;
        EXPECT_EQ(CoCreateInstance(CLSID_LAVSplitterSource, nullptr, CLSCTX_ALL, IID_IBaseFilter,
                                   source.OutVoid()),
                  S_OK);
        return source;
    }

    // Hands back the HRESULT unchecked, so tests can compare refusals as well as successes. The
    // null media type leaves it to the filter to work out the format. The source must offer
    // IFileSourceFilter, since the query's result is used at once.
    static HRESULT Load(IBaseFilter* source, const std::filesystem::path& path) {
        return QueryAs<IFileSourceFilter>(source)->Load(Utf8ToWide(path.string()).c_str(), nullptr);
    }
};

// What one output pin must show; its place in a case's list is the pin's place in the filter's
// enumeration.
struct ExpectedPin {
    std::wstring name;
    GUID major;
};

TEST_F(SplitterTest, LoadMakesAPinPerStreamNamedAndTypedByItsKind) {
    struct Case {
        const char* clip;
        std::vector<ExpectedPin> pins;
    };
    // A lone audio stream is called "Audio", but two in one file become "Audio 1" and "Audio 2".
    // The order within a row counts, because pins are compared index by index.
    const Case cases[] = {
        {"mp4_h264_aac", {{L"Video", MEDIATYPE_Video}, {L"Audio", MEDIATYPE_Audio}}},
        {"mkv_h264_2audio_sub",
         {{L"Video", MEDIATYPE_Video},
          {L"Audio 1", MEDIATYPE_Audio},
          {L"Audio 2", MEDIATYPE_Audio},
          {L"Subtitle", MEDIATYPE_Subtitle}}},
        {"mp4_h264_video", {{L"Video", MEDIATYPE_Video}}},
        {"mp3_audio", {{L"Audio", MEDIATYPE_Audio}}},
        {"wav_pcm", {{L"Audio", MEDIATYPE_Audio}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        const test::MediaClip& made = test::Media::Describe(c.clip);
        // Every clip gets its own source, because a source that already holds a file answers a
        // second load with E_UNEXPECTED.
        ComPtr<IBaseFilter> source = Source();
        ASSERT_EQ(Load(source.Get(), test::Media::Get(c.clip)), S_OK);
        std::vector<ComPtr<IPin>> pins = PinsOf(source.Get());
        // Fatal on purpose: the loop below uses the same index for both lists, so unequal lengths
        // would read past the end of one.
        ASSERT_EQ(pins.size(), c.pins.size());
        for (std::size_t i = 0; i < pins.size(); ++i) {
            EXPECT_EQ(PinName(pins[i].Get()), c.pins[i].name);
            CMediaType type = FirstType(pins[i].Get());
            EXPECT_EQ(type.majortype, c.pins[i].major);
            if (type.majortype == MEDIATYPE_Video) {
                // Compressed: the decoder stage puts a decoder behind it.
                EXPECT_TRUE(type.bTemporalCompression);
                // The format block may be cast only once its type is known, so a mismatch has to
                // end the test here.
                ASSERT_EQ(type.formattype, FORMAT_VideoInfo2);
                const auto* info = reinterpret_cast<const VIDEOINFOHEADER2*>(type.pbFormat);
                EXPECT_EQ(info->bmiHeader.biWidth, made.video.width);
                EXPECT_EQ(info->bmiHeader.biHeight, made.video.height);
                EXPECT_NE(type.subtype, MEDIASUBTYPE_RGB32);
            }
            if (type.majortype == MEDIATYPE_Audio) {
                ASSERT_EQ(type.formattype, FORMAT_WaveFormatEx);
                const auto* wave = reinterpret_cast<const WAVEFORMATEX*>(type.pbFormat);
                // Each audio pin is compared with the first audio stream described for the clip,
                // so a clip with several must give them the same rate and codec for this to hold.
                EXPECT_EQ(static_cast<int>(wave->nSamplesPerSec), made.audio.front().sample_rate);
                // PCM goes as it is, with fixed-size samples, so no decoder is needed.
                bool pcm = made.audio.front().codec == "pcm_s16le";
                EXPECT_EQ(type.subtype == MEDIASUBTYPE_PCM, pcm);
                EXPECT_EQ(type.bFixedSizeSamples != FALSE, pcm);
            }
        }
        ComPtr<IMediaSeeking> seeking = pins.front().As<IMediaSeeking>();
        ASSERT_TRUE(seeking);
        DWORD caps = AM_SEEKING_CanSeekAbsolute;
        // The flags passed in are the question: S_OK means that all of them are supported, where
        // S_FALSE would mean only some.
        EXPECT_EQ(seeking->CheckCapabilities(&caps), S_OK);
        LONGLONG duration = 0;
        ASSERT_EQ(seeking->GetDuration(&duration), S_OK);
        // Durations come in units of 100 ns, so a clip of 2 s reads 20,000,000 and dividing by
        // UNITS gives 2.0.
        EXPECT_NEAR(static_cast<double>(duration) / UNITS, made.seconds, 0.1);
        LPWSTR file = nullptr;
        ASSERT_EQ(QueryAs<IFileSourceFilter>(source.Get())->GetCurFile(&file, nullptr), S_OK);
        EXPECT_EQ(std::wstring(file), Utf8ToWide(test::Media::Get(c.clip).string()));
        // By COM convention the callee allocates the returned name and the caller frees it.
        CoTaskMemFree(file);
    }
}

TEST_F(SplitterTest, LoadRefusesWhatIsNoRegularMediaFileWithoutBlocking) {
    test::TempDir dir;
    std::filesystem::path fifo = dir.path() / "pipe.mp4";
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here,
    // so a source that simply opened it would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::path text = dir.path() / "notes.mp4";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load reads it.
    std::ofstream(text) << "not a film, only words";
    std::filesystem::create_directory(dir.path() / "folder.mkv");

    // One source takes all the refusals and then a good file, which shows that a failed load
    // leaves it without pins and still able to load.
    ComPtr<IBaseFilter> source = Source();
    // Windows error 2 is "file not found", kept apart from the answer for things that exist but
    // cannot be played.
    EXPECT_EQ(Load(source.Get(), dir.path() / "missing.mp4"), HRESULT_FROM_WIN32(2));
    EXPECT_EQ(Load(source.Get(), fifo), VFW_E_CANNOT_LOAD_SOURCE_FILTER);
    EXPECT_EQ(Load(source.Get(), dir.path() / "folder.mkv"), VFW_E_CANNOT_LOAD_SOURCE_FILTER);
    EXPECT_EQ(Load(source.Get(), text), VFW_E_CANNOT_LOAD_SOURCE_FILTER);
    EXPECT_TRUE(PinsOf(source.Get()).empty());
    // A name that is not valid UTF-8 is a file like any other.
    std::filesystem::path latin1 = dir.path() / "caf\xE9.mp4";
    // The byte 0xE9 would begin a three-byte UTF-8 sequence, but the dot after it is no
    // continuation byte. The name must therefore survive the widening in Load even though it
    // decodes to no character.
    std::filesystem::copy_file(test::Media::Get("mp4_h264_aac"), latin1);
    EXPECT_EQ(Load(source.Get(), latin1), S_OK);
    EXPECT_EQ(PinsOf(source.Get()).size(), 2u);
    // A source takes one file in its life, so even the same path is refused the second time.
    EXPECT_EQ(Load(source.Get(), latin1), E_UNEXPECTED);
}

TEST_F(SplitterTest, AGraphPicksTheSourceByExtensionAndSplitsAByteStreamItPulls) {
    test::TempDir dir;
    ComPtr<IFilterGraph2> graph;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IFilterGraph2,
                               graph.OutVoid()),
              S_OK);
    ComPtr<IBaseFilter> known;
    ASSERT_EQ(graph->AddSourceFilter(Utf8ToWide(test::Media::Get("mp4_h264_aac").string()).c_str(),
                                     L"Known", known.Out()),
              S_OK);
    CLSID clsid{};
    known->GetClassID(&clsid);
    EXPECT_EQ(clsid, CLSID_LAVSplitterSource);

    // An extension no source names: the byte stream of the async reader, which the splitter
    // (found by intelligent connect) pulls and splits.
    std::filesystem::path odd = dir.path() / "clip.bin";
    // The bytes are those of the MP4 clip above, so the extension alone accounts for the different
    // source filter.
    std::filesystem::copy_file(test::Media::Get("mp4_h264_aac"), odd);
    ComPtr<IBaseFilter> reader;
    ASSERT_EQ(graph->AddSourceFilter(Utf8ToWide(odd.string()).c_str(), L"Reader", reader.Out()),
              S_OK);
    reader->GetClassID(&clsid);
    ASSERT_EQ(clsid, CLSID_AsyncReader);
    std::vector<ComPtr<IPin>> readerPins = PinsOf(reader.Get());
    ASSERT_EQ(readerPins.size(), 1u);
    EXPECT_EQ(FirstType(readerPins[0].Get()).majortype, MEDIATYPE_Stream);

    TestSinkOptions options;
    // The sink takes audio only while the reader offers a byte stream, so the two can meet only
    // through filters that split the stream.
    options.majors = {MEDIATYPE_Audio};
    ComPtr<TestSink> sink(new TestSink(options));
    ASSERT_EQ(graph->AddFilter(sink.Get(), L"Sink"), S_OK);
    // Connect lets the graph insert filters in between; ConnectDirect would try just these two
    // pins.
    ASSERT_EQ(graph->Connect(readerPins[0].Get(), sink->Pin()), S_OK);
    // Walks back from the sink. The first filter met is the decoder if the graph inserted one,
    // otherwise the splitter itself, and both outcomes are accepted.
    ComPtr<IBaseFilter> splitter = UpstreamFilterOf(sink.Get(), sink->Pin());
    ASSERT_TRUE(splitter);
    ComPtr<IBaseFilter> decoder;
    splitter->GetClassID(&clsid);
    if (clsid == CLSID_LAVAudio) {
        // The audio arrives decoded, the decoder inserted behind the splitter.
        decoder = splitter;
        splitter = UpstreamFilterOf(decoder.Get(), GetInputPin(decoder.Get()).Get());
        ASSERT_TRUE(splitter);
        splitter->GetClassID(&clsid);
    }
    EXPECT_EQ(clsid, CLSID_LAVSplitter);
    // The graph also holds the source added first, so this makes certain that the splitter is fed
    // by the reader.
    EXPECT_EQ(UpstreamFilterOf(splitter.Get(), GetInputPin(splitter.Get()).Get()).Get(),
              reader.Get());

    ComPtr<IMediaControl> control = graph.As<IMediaControl>();
    // Without a clock nothing waits for presentation times, so the clip runs through as fast as it
    // can be read. The clock has to be removed before the graph runs.
    ASSERT_EQ(QueryAs<IMediaFilter>(graph.Get())->SetSyncSource(nullptr), S_OK);
    ASSERT_PRED1(test::RunGoesAhead, control->Run());
    ASSERT_TRUE(sink->WaitUntil([&] { return sink->endsLocked() == 1; }, 60000));
    // An end of stream could also arrive with no data before it, so the samples are counted too.
    EXPECT_GT(sink->Received(), 10);
    control->Stop();
}

// Restarts are counted at the video sink. One seek arrives over 31 paths, the video sink and
// thirty switcher inputs, yet must leave a single flush there.
TEST_F(SplitterTest, OneSeekOfTheGraphRestartsTheStreamsOnce) {
    // Every audio stream through a decoder to the audio switcher: the graph's seek reaches the
    // splitter through the video sink and through each of the switcher's thirty inputs.
    ComPtr<IFilterGraph2> graph;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IFilterGraph2,
                               graph.OutVoid()),
              S_OK);
    ComPtr<IBaseFilter> source = Source();
    ASSERT_EQ(Load(source.Get(), test::Media::Get("mp4_h264_30aac")), S_OK);
    ASSERT_EQ(graph->AddFilter(source.Get(), L"Source"), S_OK);
    HRESULT hr = E_FAIL;
    ComPtr<IBaseFilter> switcher(new DsAudioSwitcherFilter(&hr));
    ASSERT_EQ(graph->AddFilter(switcher.Get(), L"Audio Switcher"), S_OK);
    TestSinkOptions videoOptions;
    videoOptions.majors = {MEDIATYPE_Video};
    // With one sample held, the paused graph comes to rest with exactly one queued, which is what
    // the waits below look for.
    videoOptions.hold = 1;
    ComPtr<TestSink> videoSink(new TestSink(videoOptions));
    TestSinkOptions audioOptions;
    audioOptions.hold = 1;
    ComPtr<TestSink> audioSink(new TestSink(audioOptions));
    ASSERT_EQ(graph->AddFilter(videoSink.Get(), L"Video Sink"), S_OK);
    ASSERT_EQ(graph->AddFilter(audioSink.Get(), L"Audio Sink"), S_OK);
    int audioPins = 0;
    for (const ComPtr<IPin>& pin : PinsOf(source.Get())) {
        if (FirstType(pin.Get()).majortype == MEDIATYPE_Video) {
            ASSERT_EQ(graph->ConnectDirect(pin.Get(), videoSink->Pin(), nullptr), S_OK);
        } else {
            // Through an audio decoder that the graph puts in between.
            ASSERT_EQ(graph->Connect(pin.Get(), FirstFreeInputPin(switcher.Get()).Get()), S_OK);
            ++audioPins;
        }
    }
    // Guards the premise of the test: with fewer audio paths, a single flush would prove less.
    ASSERT_EQ(audioPins, 30);
    ASSERT_EQ(graph->ConnectDirect(GetOutputPin(switcher.Get()).Get(), audioSink->Pin(), nullptr),
              S_OK);

    ComPtr<IMediaControl> control = graph.As<IMediaControl>();
    ComPtr<IMediaSeeking> seeking = graph.As<IMediaSeeking>();
    ASSERT_EQ(control->Pause(), S_OK);
    // The seek must meet a graph that has already delivered; otherwise its flush could mix with
    // the first start.
    ASSERT_TRUE(videoSink->WaitUntil([&] { return videoSink->queuedLocked() == 1; }));
    LONGLONG target = UNITS / 2;
    ASSERT_EQ(seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr,
                                    AM_SEEKING_NoPositioning),
              S_OK);
    // Each restart flushes every pin and starts it again with a new segment.
    EXPECT_EQ(videoSink->Flushes(), 1);
    // The flush emptied the queue, so a count of one now means a sample delivered after the seek.
    ASSERT_TRUE(videoSink->WaitUntil([&] { return videoSink->queuedLocked() == 1; }));
    // The first segment starts at 0 from the pause, the second at 5,000,000 units (0.5 s) from the
    // seek. A second restart would add a third entry.
    EXPECT_EQ(videoSink->Segments(), (std::vector<REFERENCE_TIME>{0, UNITS / 2}));

    // Switching the audio stream seeks the graph back to where it stands, once as well.
    ASSERT_EQ(switcher.As<IAMStreamSelect>()->Enable(7, AMSTREAMSELECTENABLE_ENABLE), S_OK);
    EXPECT_EQ(videoSink->Flushes(), 2);
    ASSERT_TRUE(videoSink->WaitUntil([&] { return videoSink->queuedLocked() == 1; }));
    // One segment each for the pause, the seek and the switch.
    EXPECT_EQ(videoSink->Segments().size(), 3u);

    // A seek to where the streams stand still restarts them.
    ASSERT_EQ(seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr,
                                    AM_SEEKING_NoPositioning),
              S_OK);
    EXPECT_EQ(videoSink->Flushes(), 3);
    control->Stop();
}

// A continuous recording of a transport stream: two minutes of small pictures and sound.
std::filesystem::path ContinuousRecording(const test::TempDir& dir) {
    const std::filesystem::path clip = dir.path() / "continuous.ts";
    // A group of 25 at 25 pictures a second puts a key frame at least once per second, so a seek
    // always has a picture to start from close by. The quotes keep a path with spaces as one
    // argument.
    const std::string command =
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=160x120:rate=25:duration=120 -f "
        "lavfi -i sine=frequency=440:sample_rate=48000:duration=120 -c:v libx264 -preset "
        "ultrafast -g 25 -c:a mp2 -f mpegts '" +
        clip.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return clip;
}

// The splitter pulling the test's reader, each of its pins into a sink that holds its first
// sample, as a paused renderer does.
struct PulledGraph {
    ComPtr<IFilterGraph2> graph;
    ComPtr<TestByteReader> reader;
    ComPtr<IBaseFilter> splitter;
    // One sink per output pin of the splitter, in the order of its pins.
    std::vector<ComPtr<TestSink>> sinks;
};

// Returns the graph connected but stopped, with no reads held, so each test chooses when the
// reader starts to hold them. Failures are recorded without ending the function, since it returns
// a value.
PulledGraph PullThroughTheSplitter(const std::filesystem::path& clip) {
    PulledGraph g;
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IFilterGraph2,
                               g.graph.OutVoid()),
              S_OK);
    g.reader = ComPtr<TestByteReader>(new TestByteReader(clip));
    EXPECT_EQ(g.graph->AddFilter(g.reader.Get(), L"Reader"), S_OK);
    EXPECT_EQ(CoCreateInstance(CLSID_LAVSplitter, nullptr, CLSCTX_ALL, IID_IBaseFilter,
                               g.splitter.OutVoid()),
              S_OK);
    EXPECT_EQ(g.graph->AddFilter(g.splitter.Get(), L"Splitter"), S_OK);
    // This connection must come before the loop below: the splitter learns the streams, and so its
    // output pins, from the bytes it pulls here.
    EXPECT_EQ(g.graph->ConnectDirect(g.reader->Pin(), GetInputPin(g.splitter.Get()).Get(), nullptr),
              S_OK);
    for (const ComPtr<IPin>& pin : PinsOf(g.splitter.Get())) {
        PIN_DIRECTION direction = PINDIR_INPUT;
        pin->QueryDirection(&direction);
        // The enumeration also includes the input pin connected just above.
        if (direction != PINDIR_OUTPUT) {
            continue;
        }
        TestSinkOptions options;
        options.majors = {FirstType(pin.Get()).majortype};
        options.hold = 1;
        options.prerollRequired = true;
        ComPtr<TestSink> sink(new TestSink(options));
        EXPECT_TRUE(SUCCEEDED(g.graph->AddFilter(sink.Get(), L"Sink")));
        EXPECT_EQ(g.graph->ConnectDirect(pin.Get(), sink->Pin(), nullptr), S_OK);
        g.sinks.push_back(sink);
    }
    // The recording holds one video and one audio stream.
    EXPECT_EQ(g.sinks.size(), 2u);
    return g;
}

TEST_F(SplitterTest, AContinuousRecordingLeftPausedIsReadNoFurtherThanItsStartNeeds) {
    // Reads past a quarter of the file wait: the opening and the samples the paused sinks hold
    // lie in its first seconds, and nothing reads the rest while the graph holds still.
    test::TempDir dir;
    const std::filesystem::path clip = ContinuousRecording(dir);
    const auto size = static_cast<int64_t>(std::filesystem::file_size(clip));
    PulledGraph g = PullThroughTheSplitter(clip);
    // A quarter of the two minutes is roughly the first 30 s, far more than one held sample per
    // stream calls for.
    g.reader->HoldPast(size / 4);
    ComPtr<IMediaControl> control = g.graph.As<IMediaControl>();
    // Pause may answer S_FALSE while the change is still under way, which also counts as success;
    // GetState then waits for it to settle.
    ASSERT_TRUE(SUCCEEDED(control->Pause()));
    // No filter state has the value -1, so a GetState that wrote nothing would fail the
    // comparison.
    OAFilterState state = -1;
    ASSERT_EQ(control->GetState(test::kHangGuardMs, &state), S_OK);
    ASSERT_EQ(state, State_Paused);
    // A wait of zero only asks whether a read is being held at this moment.
    EXPECT_FALSE(g.reader->WaitUntilHeld(0)) << "a read went past a quarter of the file";
    ASSERT_EQ(control->Stop(), S_OK);
    // Taken after the stop, when streaming is over and the count no longer moves.
    EXPECT_LT(g.reader->BytesRead(), size / 4);
    g.reader->ReleaseReads();
}

TEST_F(SplitterTest, ASeekAndAStopNeverWaitForTheFilesBytes) {
    // Once paused, every read waits (a disk that does not answer): a seek far into the file and a
    // stop both return all the same; the reading that waits ends when the bytes come.
    test::TempDir dir;
    PulledGraph g = PullThroughTheSplitter(ContinuousRecording(dir));
    ComPtr<IMediaControl> control = g.graph.As<IMediaControl>();
    ComPtr<IMediaSeeking> seeking = g.graph.As<IMediaSeeking>();
    ASSERT_TRUE(SUCCEEDED(control->Pause()));
    OAFilterState state = -1;
    // The graph must be settled before reads are held, or the pause itself would be waiting for
    // bytes.
    ASSERT_EQ(control->GetState(test::kHangGuardMs, &state), S_OK);
    g.reader->HoldPast(0);
    // Runs on another thread so that the test can put a time limit on a call that might block.
    auto seek = std::async(std::launch::async, [&] {
        // Halfway through the 120 s, well beyond anything the paused start has read.
        LONGLONG target = 60 * UNITS;
        return seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr,
                                     AM_SEEKING_NoPositioning);
    });
    ASSERT_EQ(seek.wait_for(std::chrono::milliseconds(test::kHangGuardMs)),
              std::future_status::ready)
        << "the seek waited for the file";
    EXPECT_EQ(seek.get(), S_OK);
    // The seek's reading is under way, and waits.
    ASSERT_TRUE(g.reader->WaitUntilHeld(test::kHangGuardMs));
    // Begun only once a read is known to be held, so the stop meets reading that is stuck rather
    // than idle.
    auto stop = std::async(std::launch::async, [&] { return control->Stop(); });
    ASSERT_EQ(stop.wait_for(std::chrono::milliseconds(test::kHangGuardMs)),
              std::future_status::ready)
        << "the stop waited for the file";
    EXPECT_EQ(stop.get(), S_OK);
    // Needed before the next pause, which cannot settle until the sinks get samples again.
    g.reader->ReleaseReads();
    // Played again, the segment sought plays from its target.
    ASSERT_TRUE(SUCCEEDED(control->Pause()));
    ASSERT_EQ(control->GetState(test::kHangGuardMs, &state), S_OK);
    EXPECT_EQ(state, State_Paused);
    for (const ComPtr<TestSink>& sink : g.sinks) {
        // The last segment starts at 600,000,000 units, so the position sought survived the stop
        // although its bytes had not arrived when the stop was made.
        EXPECT_EQ(sink->Segments().back(), 60 * UNITS);
    }
    control->Stop();
}

TEST_F(SplitterTest, ListsVideoAndSubtitleStreamsForSelection) {
    ComPtr<IBaseFilter> source = Source();
    ASSERT_EQ(Load(source.Get(), test::Media::Get("mkv_h264_2audio_sub")), S_OK);
    ComPtr<IAMStreamSelect> select = source.As<IAMStreamSelect>();
    ASSERT_TRUE(select);
    DWORD count = 0;
    ASSERT_EQ(select->Count(&count), S_OK);
    // The audio streams are chosen through their own pins (the audio switcher lists them).
    ASSERT_EQ(count, 2u);
    AM_MEDIA_TYPE* type = nullptr;
    DWORD flags = 0;
    // Starts at a value other than the one expected, so an answer that was never written cannot
    // pass.
    DWORD group = 9;
    LPWSTR name = nullptr;
    ASSERT_EQ(select->Info(1, &type, &flags, nullptr, &group, &name, nullptr, nullptr), S_OK);
    EXPECT_EQ(type->majortype, MEDIATYPE_Subtitle);
    EXPECT_EQ(group, 2u);
    EXPECT_EQ(std::wstring(name), L"Subtitle");
    // The stream is on, and is the only one on in its group, although no pin is connected.
    EXPECT_EQ(flags, AMSTREAMSELECTINFO_ENABLED | AMSTREAMSELECTINFO_EXCLUSIVE);
    // Frees the format block along with the structure, which CoTaskMemFree alone would not do.
    DeleteMediaType(type);
    CoTaskMemFree(name);
    // The video pin is not connected: its stream cannot be turned on from here.
    EXPECT_EQ(select->Enable(0, AMSTREAMSELECTENABLE_ENABLE), VFW_E_UNSUPPORTED_STREAM);
    // Indexes count from 0, so with two streams 2 is the first one out of range.
    EXPECT_EQ(select->Enable(2, AMSTREAMSELECTENABLE_ENABLE), E_INVALIDARG);
}

TEST_F(SplitterTest, GivesTheChaptersByNumberFromOne) {
    ComPtr<IBaseFilter> source = Source();
    ComPtr<IAMExtendedSeeking> chapters = source.As<IAMExtendedSeeking>();
    ASSERT_TRUE(chapters);
    long markers = -1;
    // Before any load the count is a plain zero and not an error.
    ASSERT_EQ(chapters->get_MarkerCount(&markers), S_OK);
    EXPECT_EQ(markers, 0);

    const std::filesystem::path clip = test::Media::Get("mkv_h264_2audio_sub");
    ASSERT_EQ(Load(source.Get(), clip), S_OK);
    long capabilities = 0;
    ASSERT_EQ(chapters->get_ExSeekCapabilities(&capabilities), S_OK);
    EXPECT_TRUE(capabilities & AM_EXSEEK_MARKERSEEK);
    ASSERT_EQ(chapters->get_MarkerCount(&markers), S_OK);
    ASSERT_EQ(markers, 2);
    // The second chapter begins at the middle of the clip, so its expected time is worked out from
    // the clip's described length.
    const double half = test::Media::Describe("mkv_h264_2audio_sub").seconds / 2;
    const struct {
        long marker;
        double seconds;
        const wchar_t* name;
    } expected[] = {{1, 0.0, L"Opening"}, {2, half, L"Closing"}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.marker);
        double seconds = -1;
        ASSERT_EQ(chapters->GetMarkerTime(e.marker, &seconds), S_OK);
        EXPECT_NEAR(seconds, e.seconds, 0.002);
        LPWSTR name = nullptr;
        ASSERT_EQ(chapters->GetMarkerName(e.marker, &name), S_OK);
        EXPECT_EQ(std::wstring(name), e.name);
        CoTaskMemFree(name);
    }
    double seconds = -1;
    LPWSTR name = nullptr;
    // Markers count from 1, so with two chapters both 0 and 3 lie just outside the range.
    EXPECT_EQ(chapters->GetMarkerTime(0, &seconds), E_INVALIDARG);
    EXPECT_EQ(chapters->GetMarkerTime(3, &seconds), E_INVALIDARG);
    EXPECT_EQ(chapters->GetMarkerName(3, &name), E_INVALIDARG);
    // A refused call leaves the name null, so there is nothing to free.
    EXPECT_EQ(name, nullptr);
    // Stopped at the start, the first chapter is the current one.
    long current = 0;
    // The answer is a marker number, counted from 1 like the others, so the opening chapter reads
    // 1 and not 0.
    ASSERT_EQ(chapters->get_CurrentMarker(&current), S_OK);
    EXPECT_EQ(current, 1);
}

}  // namespace
