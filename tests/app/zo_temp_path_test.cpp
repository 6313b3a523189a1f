/*
 * Checks which name a temp path takes beside its target and when the object deletes what stands
 * there, each test in a directory of its own so that it alone decides which names are taken.
 */
#include "app/zo_temp_path.h"

#include "app/path_utils.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

TEST(ZoTempPath, NamesBesideTheTarget) {
    test::TempDir dir;
    EXPECT_EQ(ZoTempPath(dir.Wide("clip.mp4")).GetPath(), dir.Wide("clip.tmp.mp4"));
    EXPECT_EQ(ZoTempPath(dir.Wide("clip.tmp")).GetPath(), dir.Wide("clip.tmp"));
    EXPECT_EQ(ZoTempPath(dir.Wide("noext")).GetPath(), dir.Wide("noext.tmp"));
}

TEST(ZoTempPath, TakenNamesGetANumberAndDifferOnlyInIt) {
    test::TempDir dir;
    dir.Write("clip.tmp.mp4", "busy");
    ZoTempPath a(dir.Wide("clip.mp4"));
    dir.Write("x", "");
    const std::wstring& p = a.GetPath();
    // The number follows the stem and a dash, and the last eight characters stay .tmp.mp4, so the
    // real extension is kept.
    EXPECT_EQ(p.rfind(dir.Wide("clip-"), 0), 0u);
    EXPECT_EQ(p.substr(p.size() - 8), L".tmp.mp4");
}

TEST(ZoTempPath, RemovesWhatItOwnsUnlessReleased) {
    test::TempDir dir;
    std::wstring kept;
    {
        ZoTempPath t(dir.Wide("a.mkv"));
        dir.Write("a.tmp.mkv", "data");
        EXPECT_TRUE(FileExists(t.GetPath()));
        // The move hands over ownership: the file must still exist afterwards and be gone once the
        // scope ends.
        ZoTempPath moved = std::move(t);
        EXPECT_TRUE(FileExists(moved.GetPath()));
    }
    EXPECT_FALSE(FileExists(dir.Wide("a.tmp.mkv")));
    {
        ZoTempPath t(dir.Wide("b.mkv"));
        dir.Write("b.tmp.mkv", "data");
        kept = t.GetPath();
        t.Release();
    }
    EXPECT_TRUE(FileExists(kept));
    {
        std::filesystem::create_directory(dir.path() / "sub");
        ZoTempPath folder = ZoTempPath::Adopt(dir.Wide("sub"), /*isDirectory=*/true);
    }
    EXPECT_FALSE(DirectoryExists(dir.Wide("sub")));
}
