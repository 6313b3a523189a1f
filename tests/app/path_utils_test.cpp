/*
 * Checks the path helpers on POSIX paths: splitting, making absolute, the prefix that marks a cue
 * track, and telling files from folders in a real temporary folder. The expected values also hold
 * the answers for relative paths as they are, which differ from those for absolute ones. The last
 * test steers the temporary folder through TMPDIR and expects the default for values that cannot
 * be used.
 */
#include "app/path_utils.h"
#include "app/temp_folder.h"
#include "app/text_convert.h"

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

TEST(PathUtils, SplitsAndJoinsPosixPaths) {
    struct Case {
        std::wstring path, directory, name, title, extension;
    };
    // The extension is what follows the last dot of the name, so a dot in a folder (u.old) does
    // not count and .hidden is all extension. Without a leading slash the directory comes back as
    // the whole path. A backslash is an ordinary character.
    const Case cases[] = {
        {L"/home/u/clip.mp4", L"/home/u/", L"clip.mp4", L"clip", L"mp4"},
        {L"/home/u.old/movie", L"/home/u.old/", L"movie", L"movie", L""},
        {L"/a/b.tar.gz", L"/a/", L"b.tar.gz", L"b.tar", L"gz"},
        {L"/", L"/", L"", L"", L""},
        {L"relative/x.avi", L"relative/x.avi", L"x.avi", L"x", L"avi"},
        {L"x", L"x", L"x", L"x", L""},
        {L"/dir/.hidden", L"/dir/", L".hidden", L"", L"hidden"},
        {L"/dir/back\\slash.mkv", L"/dir/", L"back\\slash.mkv", L"back\\slash", L"mkv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        EXPECT_EQ(GetPathDirectory(c.path), c.directory);
        EXPECT_EQ(GetFileName(c.path), c.name);
        EXPECT_EQ(GetFileTitle(c.path), c.title);
        EXPECT_EQ(GetFileExtension(c.path), c.extension);
    }
}

TEST(PathUtils, MakesAbsolutePaths) {
    EXPECT_EQ(MakeAbsolutePath(L"/abs/y.avi", L"/base/prog"), L"/abs/y.avi");
    // The base is a file: its name is dropped, leaving /opt/player/ to put ffmpeg/ behind.
    EXPECT_EQ(MakeAbsolutePath(L"ffmpeg/", L"/opt/player/player"), L"/opt/player/ffmpeg/");
    EXPECT_EQ(MakeAbsolutePath(L"ffmpeg/", L""), L"ffmpeg/");
    EXPECT_EQ(MakeAbsolutePath(L"y.avi", L"rel/x.avi"),
              L"rel/x.aviy.avi");  // relative bases are not split
    EXPECT_TRUE(IsAbsolutePath(MakeModuleRelativePath(L"skins")));
}

TEST(PathUtils, CueTrackPaths) {
    EXPECT_TRUE(IsCueTrackPath(L"\\\\.\\CUE?07:/m/a.cue"));
    EXPECT_EQ(StripCueTrackPrefix(L"\\\\.\\CUE?07:/m/a.cue"), L"/m/a.cue");
    // 7x fails: the second place must be a digit too.
    EXPECT_FALSE(IsCueTrackPath(L"\\\\.\\CUE?7x:/m/a.cue"));
    EXPECT_FALSE(IsCueTrackPath(L"\\\\.\\CUE?07:"));  // too short
    EXPECT_EQ(StripCueTrackPrefix(L"/m/a.cue"), L"/m/a.cue");
}

TEST(PathUtils, TellsFilesFromFolders) {
    test::TempDir dir;
    dir.Write("f.txt", "x");
    EXPECT_TRUE(FileExists(dir.Wide("f.txt")));
    EXPECT_FALSE(DirectoryExists(dir.Wide("f.txt")));
    EXPECT_TRUE(DirectoryExists(dir.Wide()));
    EXPECT_FALSE(FileExists(dir.Wide()));
    EXPECT_FALSE(FileExists(L""));
    EXPECT_FALSE(DirectoryExists(L""));
    EXPECT_FALSE(FileExists(dir.Wide("missing")));
}

TEST(PathUtils, TempFolderIsAnExistingFolderEndingWithASlash) {
    test::TempDir dir;
    // Trailing slashes go, so that the expected path ends with exactly one.
    std::string own = dir.path().string();
    while (!own.empty() && own.back() == '/') own.pop_back();
    struct Case {
        std::string tmpdir;
        std::wstring expected;
    };
    const Case cases[] = {
        {own, Utf8ToWide(own) + L"/"},
        {own + "/missing", L"/tmp/"},  // named but absent: the system's default
        {"relative", L"/tmp/"},
        {"", L"/tmp/"},
    };
    for (const Case& c : cases) {
        test::ScopedEnv tmpdir("TMPDIR", c.tmpdir.c_str());
        EXPECT_EQ(GetTempFolderPath(), c.expected) << c.tmpdir;
    }
}
