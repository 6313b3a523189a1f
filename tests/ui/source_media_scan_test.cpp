/*
 * Runs the media scan on real files in a temporary folder, with FFmpeg bound once for the suite.
 * Single files go through the probe, whole folders through the collector, and both append playlist
 * items to the caller's list. The tests then read back the paths and technical values of those
 * items.
 */
#include "ui/source_media_scan.h"

#include "platform/wide_path.h"
#include "tests/engine/ff_test_libraries.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_media.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class SourceMediaScanTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(test::BindSystemFfmpeg()); }

    fs::path Root() const { return dir.path(); }

    // GoogleTest builds a new fixture for each test, so no test sees the files of another.
    test::TempDir dir;
};

TEST_F(SourceMediaScanTest, OnlyFilesWithADecodableVideoStreamBecomeTracks) {
    fs::copy_file(test::Media::Get("mp3_audio"), Root() / "song.mp3");
    std::ofstream(Root() / "notes.mkv") << "not a video";
    fs::copy_file(test::Media::Get("mp4_h264_aac"), Root() / "clip.mp4");
    std::vector<PlaylistItemPtr> list;
    // Three of the four must leave the list untouched: sound without video, plain text under a
    // video extension, and a path that does not exist.
    for (const char* name : {"song.mp3", "notes.mkv", "clip.mp4", "missing.mp4"})
        SourceMediaScan::ProbeFileForList(list, WideFromPath(Root() / name), "RS");
    // Fatal on purpose, since the lines below index the first item.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->GetTech("program_key", ""), "RS");
    EXPECT_EQ(list[0]->GetTech("v_width", ""), "160");
    EXPECT_EQ(list[0]->GetTech("v_height", ""), "120");
    std::wstring path;
    list[0]->GetFirstMeta(MetaType::FilePath, path);
    EXPECT_NE(path.find(L"clip.mp4"), std::wstring::npos);
}

TEST_F(SourceMediaScanTest, FolderScanMatchesMasksWithoutCaseAndSurvivesALinkCycle) {
    fs::create_directories(Root() / "sub" / "deeper");
    fs::copy_file(test::Media::Get("mkv_h264_2audio_sub"), Root() / "sub" / "deeper" / "UPPER.MKV");
    fs::copy_file(test::Media::Get("avi_mpeg4_mp3"), Root() / "top.avi");
    // A video under an extension outside the masks is not even looked at.
    fs::copy_file(test::Media::Get("mp4_h264_aac"), Root() / "sub" / "clip.mp3");
    // The link leads back to the root. A scan that kept following it would find the same two
    // videos again and again, which the count of two below rules out.
    fs::create_directory_symlink(Root(), Root() / "sub" / "loop");

    std::vector<PlaylistItemPtr> list;
    SourceMediaScan::CollectFolderMedia(list, SourceMediaScan::VideoMaskSet(), WideFromPath(Root()),
                                        "RS", {});
    ASSERT_EQ(list.size(), 2u);
    // The two videos differ in width, so the set shows that each was found once, without relying
    // on their order.
    std::set<std::string> widths;
    for (const auto& item : list) widths.insert(item->GetTech("v_width", ""));
    EXPECT_EQ(widths, (std::set<std::string>{"178", "176"}));

    list.clear();
    // A callback that answers true stops the scan before it adds anything. The list was cleared
    // first, so a leftover item cannot hide a failure.
    SourceMediaScan::CollectFolderMedia(list, SourceMediaScan::VideoMaskSet(), WideFromPath(Root()),
                                        "RS", [] { return true; });
    EXPECT_TRUE(list.empty());
}

// Add Directory takes a folder's files in name order, depth first, whatever order the disk keeps
// them in: the files are made out of that order.
TEST_F(SourceMediaScanTest, FolderScanGivesTheFilesInNameOrderDepthFirst) {
    const std::vector<std::string> made = {"clip_017.mp4", "clip_032.mp4", "b_sub/clip_005.mp4",
                                           "clip_031.mp4", "clip_002.mp4", "a_sub/in/clip_040.mp4",
                                           "clip_100.mp4", "clip_009.mp4"};
    for (const std::string& name : made) {
        // The link needs its parent folder; for a folder that already exists this call does
        // nothing.
        fs::create_directories((Root() / name).parent_path());
        // Links to one clip are enough, as only the names matter. The expected paths are those of
        // the links, so the scan must not report the link's target.
        fs::create_symlink(test::Media::Get("mp4_h264_aac"), Root() / name);
    }
    std::vector<PlaylistItemPtr> list;
    std::vector<std::wstring> found;
    SourceMediaScan::CollectFolderMedia(
        list, SourceMediaScan::VideoMaskSet(), WideFromPath(Root()), "RS", {},
        [&found](const std::wstring& path) { found.push_back(path); });

    std::vector<std::wstring> expected;
    for (const char* name :
         {"a_sub/in/clip_040.mp4", "b_sub/clip_005.mp4", "clip_002.mp4", "clip_009.mp4",
          "clip_017.mp4", "clip_031.mp4", "clip_032.mp4", "clip_100.mp4"})
        expected.push_back(WideFromPath(Root() / name));
    // The paths told to the callback and the items in the list must agree in content and in order.
    EXPECT_EQ(found, expected);
    std::vector<std::wstring> tracks;
    for (const PlaylistItemPtr& item : list) {
        std::wstring path;
        item->GetFirstMeta(MetaType::FilePath, path);
        tracks.push_back(path);
    }
    EXPECT_EQ(tracks, expected);
}

}  // namespace
