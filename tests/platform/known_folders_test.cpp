/*
 * Checks the Windows calls for known folders, file attributes and the temporary path against a
 * Unix file system. The tests lay out their own temporary directories and set HOME, TMPDIR and the
 * XDG variables themselves, so the expected paths do not depend on the user's settings. Folder
 * queries go through both the older CSIDL call and the newer FOLDERID call.
 */
#include "platform/known_folders.h"

#include "platform/file_attributes.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(KnownFolders, FollowTheXdgVariablesWithTheirHomeDefaults) {
    test::TempDir home;
    const std::string h = home.path().string();
    test::ScopedEnv setHome("HOME", h.c_str());
    std::wstring path;
    {
        test::ScopedEnv config("XDG_CONFIG_HOME", (h + "/cfg").c_str());
        // A relative value does not count, so the local folder below falls back to .local/share
        // under HOME.
        test::ScopedEnv data("XDG_DATA_HOME", "relative/ignored");
        ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, path), S_OK);
        EXPECT_EQ(path, home.Wide("cfg"));
        // A plain query must not create anything; cfg appears only after the query with
        // KF_FLAG_CREATE further down.
        EXPECT_FALSE(std::filesystem::exists(home.path() / "cfg"));
        ASSERT_EQ(
            SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path),
            S_OK);
        EXPECT_EQ(path, home.Wide(".local/share"));
        EXPECT_TRUE(std::filesystem::is_directory(home.path() / ".local/share"));
        ASSERT_EQ(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE | KF_FLAG_INIT,
                                       nullptr, path),
                  S_OK);
        EXPECT_TRUE(std::filesystem::is_directory(home.path() / "cfg"));

        ASSERT_EQ(SHGetKnownFolderPath(FOLDERID_Videos, 0, nullptr, path), S_OK);
        EXPECT_EQ(path, home.Wide("Videos"));
        // The file gets a literal $HOME, which the lookup has to expand. Before it exists the
        // answer is the default Videos; afterwards its entry wins and gives Films.
        home.Write("cfg/user-dirs.dirs",
                   "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_VIDEOS_DIR=\"$HOME/Films\"\n");
        ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_MYVIDEO, nullptr, 0, path), S_OK);
        EXPECT_EQ(path, home.Wide("Films"));
    }
    test::ScopedEnv noConfig("XDG_CONFIG_HOME", nullptr);
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, path), S_OK);
    EXPECT_EQ(path, home.Wide(".config"));

    // A known text goes in first, to show that failed calls leave the output alone.
    path = L"untouched";
    EXPECT_EQ(SHGetFolderPathW(nullptr, 0x0005, nullptr, 0, path), E_FAIL);
    EXPECT_EQ(SHGetKnownFolderPath(KNOWNFOLDERID{}, 0, nullptr, path), E_INVALIDARG);
    EXPECT_EQ(path, L"untouched");
}

TEST(FileAttributes, TellFoldersHiddenNamesAndMissingPaths) {
    test::TempDir dir;
    dir.Write("plain.txt", "x");
    dir.Write(".hidden", "x");
    EXPECT_EQ(GetFileAttributesW(dir.Wide("plain.txt").c_str()), FILE_ATTRIBUTE_NORMAL);
    // Compared for equality, so the hidden flag must stand alone, without FILE_ATTRIBUTE_NORMAL.
    EXPECT_EQ(GetFileAttributesW(dir.Wide(".hidden").c_str()), FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(GetFileAttributesW(dir.Wide().c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesW(dir.Wide("missing").c_str()), INVALID_FILE_ATTRIBUTES);

    EXPECT_TRUE(CreateDirectoryW(dir.Wide("sub").c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryW(dir.Wide("sub").c_str(), nullptr));
    // Fails because the parent "a" is missing: parents are not created along the way.
    EXPECT_FALSE(CreateDirectoryW(dir.Wide("a/b").c_str(), nullptr));
    EXPECT_EQ(GetFileAttributesW(dir.Wide("sub").c_str()), FILE_ATTRIBUTE_DIRECTORY);
}

TEST(KnownFolders, TheTemporaryFolderIsTmpdirWhenAbsolute) {
    // The result ends in exactly one slash, whether TMPDIR had one or not. An unset or relative
    // value gives /tmp/.
    const struct {
        const char* tmpdir;
        const wchar_t* path;
    } cases[] = {{nullptr, L"/tmp/"},
                 {"/var/tmp/x", L"/var/tmp/x/"},
                 {"/data/", L"/data/"},
                 {"relative", L"/tmp/"}};
    for (const auto& c : cases) {
        test::ScopedEnv tmpdir("TMPDIR", c.tmpdir);
        wchar_t buffer[64];
        const std::wstring expected = c.path;
        EXPECT_EQ(GetTempPathW(64, buffer), expected.size());
        EXPECT_EQ(std::wstring(buffer), expected);
        // Too small: the size it needs, with the NUL, and nothing written.
        buffer[0] = L'#';
        // For /tmp/ the call above returns 5, the length without the NUL. A buffer of 5 has no
        // room for the NUL, so this one returns 6.
        EXPECT_EQ(GetTempPathW(static_cast<DWORD>(expected.size()), buffer), expected.size() + 1);
        EXPECT_EQ(buffer[0], L'#');
    }
}
