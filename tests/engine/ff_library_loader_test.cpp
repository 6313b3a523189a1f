// The binding runs once per process, so every case runs in a child process of its own.

#include "engine/ff_library_loader.h"

#include "engine/ff_api.h"
#include "engine/ff_guarded_calls.h"
#include "engine/ff_info.h"
#include "engine/io_context_local_file.h"
#include "platform/wide_path.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_media.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// A failed check prints its own line and text to stderr and returns false from the function around
// it, so it fits only in functions and lambdas that return bool. The do/while makes it one
// statement, which lets it stand as the body of a for or an if without braces.
#define CHECK(condition)                                                                 \
    do {                                                                                 \
        if (!(condition)) {                                                              \
            std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #condition); \
            return false;                                                                \
        }                                                                                \
    } while (0)

// The body's result crosses the process border as the exit code: true becomes 0, which the parent
// expects, and false becomes 1, which fails the test. What the body binds or unloads ends with the
// child, so the next case starts with a parent that has bound nothing.
void InChild(const std::function<bool()>& body) {
    EXPECT_EXIT(std::exit(body() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

std::wstring Fake(const char* folder) {
    return WideFromPath(std::filesystem::path(REELSMITH_FAKE_FFMPEG_DIR) / folder);
}

bool LoadAll(const std::wstring& folder) {
    return LoadFfmpegLibraries(folder, kAvformatLibraryName, kAvcodecLibraryName,
                               kAvutilLibraryName, kSwresampleLibraryName, kSwscaleLibraryName,
                               kAvfilterLibraryName, kPostprocLibraryName);
}

bool LoadUtilOnly(const std::wstring& folder) {
    return LoadFfmpegLibraries(folder, L"", L"", kAvutilLibraryName, L"", L"", L"", L"");
}

// Looks at a function pointer in two of the tables besides the flags, since a table marked
// unloaded that kept its old pointers could still be called through.
bool NothingLoaded() {
    return !g_ffFormat.IsLoaded() && !g_ffCodec.IsLoaded() && !g_ffUtil.IsLoaded() &&
           !g_ffResample.IsLoaded() && !g_ffScale.IsLoaded() && !g_ffFilter.IsLoaded() &&
           !g_ffPostproc.IsLoaded() && !g_ffUtil.av_malloc && !g_ffFormat.avformat_open_input;
}

// Every guarded call answers neutrally, the probe fails and nothing crashes.
bool EverythingNeutral() {
    CHECK(NothingLoaded());
    CHECK(FfFindDecoder(AV_CODEC_ID_H264) == nullptr);
    CHECK(FfOpenCodec(nullptr, nullptr, nullptr) == -1);
    CHECK(FfSendPacket(nullptr, nullptr) == -1);
    CHECK(FfReceiveFrame(nullptr, nullptr) == -1);
    // The calls that return nothing have no answer to check; they pass by not crashing on the
    // cleared tables.
    FfPacketUnref(nullptr);
    CHECK(FfFrameSetChannelLayout(nullptr, AV_CH_LAYOUT_STEREO) == -1);
    FfAudioFifoFree(nullptr);
    FfSwsFreeContext(nullptr);
    // With the libraries bound, 1000 ticks of 1/1000 s are one second, or 90000 ticks of 1/90000
    // s. The 0 here therefore shows that no arithmetic was done.
    CHECK(FfRescaleQ(1000, AVRational{1, 1000}, AVRational{1, 90000}) == 0);
    CHECK(FfRescaleQRnd(1000, AVRational{1, 1000}, AVRational{1, 90000}) == 0);
    CHECK(FfRescaleDelta(AVRational{1, 1000}, 5, AVRational{1, 48000}, 1024, nullptr,
                         AVRational{1, 48000}) == 0);
    CHECK(FfDictSet(nullptr, "title", "x") == 0);
    // Without libavutil the names are answered from a small built-in table. A real format outside
    // it, such as u8, gets -1 just as a null name does, though the bound library answers 0 for u8.
    const std::pair<const char*, int> sampleFormats[] = {{"fltp", 8}, {"flt", 3},   {"s16p", 6},
                                                         {"s16", 1},  {"s32", 2},   {"u8", -1},
                                                         {"", -1},    {nullptr, -1}};
    for (const auto& [name, value] : sampleFormats) CHECK(FfGetSampleFmt(name) == value);
    CHECK(FfGetPixFmt("yuv420p") == 0);
    CHECK(FfGetPixFmt("rgb24") == -1);
    CHECK(FfGetPixFmt(nullptr) == -1);

    // Starts at 0 so that the check below can pass only if the constructor itself stored the
    // error.
    HRESULT result = 0;
    IoContextLocalFile file(WideFromPath(test::Media::Get("mp4_h264_aac")), &result);
    CHECK(result == static_cast<HRESULT>(0x80070008u));
    CHECK(file.GetIoContext() == nullptr);
    FfInfo info;
    CHECK(!info.Open(WideFromPath(test::Media::Get("mp4_h264_aac"))));
    CHECK(info.streams.empty());
    return true;
}

TEST(LoadFfmpegLibraries, SystemLibrariesBindOnceForTheProcess) {
    // The result is dropped: the call is made for its effect in the parent, before the child asks
    // for the same clip.
    test::Media::Get("mp4_h264_aac");
    InChild([] {
        CHECK(LoadAll(L""));
        CHECK(g_ffFormat.IsLoaded() && g_ffCodec.IsLoaded() && g_ffUtil.IsLoaded() &&
              g_ffResample.IsLoaded() && g_ffScale.IsLoaded() && g_ffFilter.IsLoaded() &&
              g_ffPostproc.IsLoaded());
        CHECK(!FfmpegVersionTooOld);
        // The library answers beyond the built-in table now.
        CHECK(FfGetSampleFmt("s16p") == 6);
        CHECK(FfGetSampleFmt("u8") == 0);
        CHECK(FfGetPixFmt("rgb24") == 2);
        CHECK(FfRescaleQ(1000, AVRational{1, 1000}, AVRational{1, 90000}) == 90000);
        CHECK(FfFindDecoder(AV_CODEC_ID_H264) != nullptr);
        // Later calls return the first result whatever they ask for.
        CHECK(LoadAll(L"/nonexistent"));
        // Asking for a smaller set from a missing folder changes nothing either; the probe below
        // shows that the full set is still bound and working.
        CHECK(LoadUtilOnly(L"/nonexistent"));
        FfInfo info;
        CHECK(info.Open(WideFromPath(test::Media::Get("mp4_h264_aac"))));
        return true;
    });
}

TEST(LoadFfmpegLibraries, AFolderThatLacksALibraryGivesWayToTheSystemsLibraries) {
    test::Media::Get("mp4_h264_aac");
    test::TempDir empty;
    const struct {
        std::wstring folder;
        bool all;
    } cases[] = {
        {WideFromPath(empty.path()), true},
        {Fake("util_wrong_major"), false},
        {Fake("util_newer_major"), false},
        {Fake("util_too_old"), false},
        {Fake("util_missing_export"), false},
        {Fake("util_ok"), true},  // libavcodec and the others are missing there
        {Fake("format_too_old"), true},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(std::filesystem::path(bad.folder).string());
        // Capturing the loop's variable by reference is sound because InChild returns only once
        // the child has ended.
        InChild([&bad] {
            CHECK(bad.all ? LoadAll(bad.folder) : LoadUtilOnly(bad.folder));
            // Bound from the system: its answers go beyond the built-in tables, and nothing is
            // left marked too old from the folder's try.
            CHECK(!FfmpegVersionTooOld);
            CHECK(g_ffUtil.IsLoaded());
            CHECK(FfGetPixFmt("rgb24") == 2);
            // The comparison works both ways: a full load must have bound these two, and a load of
            // libavutil alone must have left them out.
            CHECK(g_ffCodec.IsLoaded() == bad.all && g_ffFormat.IsLoaded() == bad.all);
            // A probe needs libavformat and libavcodec, so it is tried only where the full set was
            // asked for.
            if (bad.all) {
                FfInfo info;
                CHECK(info.Open(WideFromPath(test::Media::Get("mp4_h264_aac"))));
            }
            return true;
        });
    }
}

TEST(LoadFfmpegLibraries, FolderWithOrWithoutSeparatorBindsTheSameFile) {
    for (std::wstring suffix : {L"", L"/", L"//"}) {
        // Each spelling needs a fresh process, as the first load settles the result and a second
        // one in the same process would only repeat it.
        InChild([&suffix] {
            CHECK(LoadUtilOnly(Fake("util_ok") + suffix));
            CHECK(g_ffUtil.IsLoaded() && !g_ffCodec.IsLoaded() && !g_ffFormat.IsLoaded());
            return true;
        });
    }
}

TEST(LoadFfmpegLibraries, AcceptsOnlyTheKnownSetsOfLibraries) {
    const struct {
        bool format, codec, resample, scale, filter, postproc;
    } refused[] = {
        {false, true, false, false, false, false},  // codec without the resampler
        {false, true, true, false, false, false},   // codec without format
        {true, true, true, false, true, false},     // filter without postproc
        {false, false, false, true, false, false},  // scale alone
    };
    for (const auto& set : refused) {
        InChild([&set] {
            // Turns a row's flags into arguments: a library that is not wanted gets an empty name.
            // libavutil is named in every row, so it is the choice of the others that gets the set
            // refused.
            auto name = [](bool wanted, const wchar_t* file) {
                return wanted ? std::wstring(file) : std::wstring();
            };
            CHECK(!LoadFfmpegLibraries(
                L"", name(set.format, kAvformatLibraryName), name(set.codec, kAvcodecLibraryName),
                kAvutilLibraryName, name(set.resample, kSwresampleLibraryName),
                name(set.scale, kSwscaleLibraryName), name(set.filter, kAvfilterLibraryName),
                name(set.postproc, kPostprocLibraryName)));
            // A refused set must leave no part of itself bound, not even libavutil, which was
            // asked for properly.
            CHECK(NothingLoaded());
            return true;
        });
    }
    // Without any name the load goes on and fails at libavutil; every call then answers neutrally,
    // and nothing is taken up later.
    InChild([] {
        CHECK(!LoadFfmpegLibraries(Fake("util_ok"), L"", L"", L"", L"", L"", L"", L""));
        CHECK(EverythingNeutral());
        // A failure is kept like a success: the full set, which loads in a fresh process, is now
        // refused.
        CHECK(!LoadAll(L""));
        return NothingLoaded();
    });
}

TEST(LoadFfmpegLibraries, TooOldLibraryUnloadsTheOnesBeforeIt) {
    // One library at a time: a too-old one stays bound and says so.
    InChild([] {
        CHECK(LoadAvutilLibrary(Fake("util_too_old") + L"/libavutil.so.57"));
        // The loader of the single library returns true even for a too-old one; the verdict is
        // only in the flag, which the caller has to read.
        CHECK(FfmpegVersionTooOld && g_ffUtil.IsLoaded());
        CHECK(LoadAvutilLibrary(L"/nonexistent/libavutil.so.57"));  // already bound
        // Needed before the next try: while the table is bound, a load returns true whatever path
        // it is given, as the line above shows, and the wrong major version would never be looked
        // at.
        UnloadAvutilLibrary();
        CHECK(!g_ffUtil.IsLoaded() && !g_ffUtil.av_malloc && !g_ffUtil.avutil_version);
        CHECK(!LoadAvutilLibrary(Fake("util_wrong_major") + L"/libavutil.so.57"));
        return !g_ffUtil.IsLoaded();
    });
}

// A decoder's holder released after the codec library was unloaded leaves the context alone
// instead of calling through the cleared table.
TEST(LoadFfmpegLibraries, ACodecContextReleasedAfterItsLibraryIsUnloadedIsLeftAlone) {
    InChild([] {
        CHECK(LoadAll(L""));
        std::shared_ptr<AVCodecContext> decoder = FfNewNamedCodecContext(
            FfFindDecoder(AV_CODEC_ID_H264), "clip.mp4");
        CHECK(decoder);
        // The raw pointer and the freeing function are both saved before the unload, because the
        // holder gives up the context and the unload clears the table.
        AVCodecContext* context = decoder.get();
        auto freeContext = g_ffCodec.avcodec_free_context;
        UnloadAvcodecLibrary();
        CHECK(!g_ffCodec.IsLoaded());
        decoder.reset();
        // libavformat needs libavcodec, which therefore stays mapped: the test frees what it made.
        freeContext(&context);
        // avcodec_free_context sets the pointer it is given to null. The context was still there
        // to be freed, as the holder had left it alone; had the holder freed it, this would have
        // been a second free.
        return context == nullptr;
    });
}

}  // namespace
