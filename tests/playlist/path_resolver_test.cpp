/*
 * Builds real files, folders, links and list files in a temporary directory and checks which
 * playlist items they resolve to, and in what order. test::LinkClip puts a fixture clip under a
 * chosen name, so a test can pair one extension with the content of another. Tests that need just
 * the item paths go through the fixture's Resolve; those that look at the items, pass a stop check
 * or need a return value call ResolvePathToItems, ScanFolder or ReadM3uList themselves. The last
 * test leaves the disk aside and checks name matching and the filter strings.
 */
#include "playlist/path_resolver.h"

#include "app/text_convert.h"
#include "platform/wide_path.h"
#include "playlist/media_file_types.h"
#include "playlist/playlist_proto.h"
#include "tests/playlist/fill_environment.h"
#include "tests/playlist/legacy_archive_builder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

class PathResolverTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite: the clips' length and video size can be read
    // only after FFmpeg is bound.
    static void SetUpTestSuite() { ASSERT_TRUE(test::BindSystemFfmpeg()); }

    // Starts from an empty vector and passes no stop check, so the result holds just what this one
    // path gave.
    std::vector<std::wstring> Resolve(const std::wstring& path, std::int32_t kind, bool plainFile) {
        std::vector<PlaylistItemPtr> items;
        ResolvePathToItems(items, &env.registry, path, kind, plainFile, nullptr);
        return test::ItemPaths(items);
    }
    std::wstring Root(const std::string& name = {}) const { return env.dir.Wide(name); }
    // Writes the bytes unchanged and returns the wide path, the form that the resolver takes and
    // ItemPaths gives back.
    std::wstring Write(const std::string& name, const std::string& bytes) const {
        return WideFromPath(env.dir.Write(name, bytes));
    }

    // Google Test makes a new fixture object for each test, so each one has its own environment
    // object, with its own registry and directory.
    test::FillEnvironment env;
};

std::string Narrow(const std::wstring& text) { return WideToUtf8(text); }

TEST_F(PathResolverTest, SingleFilesByTypeWithAndWithoutThePlainFileFlag) {
    const std::wstring video = test::LinkClip(env.dir.path(), "movie.mp4", "mp4_h264_aac");
    const std::wstring audio = test::LinkClip(env.dir.path(), "song.mp3", "mp3_audio");
    // The extension is a supported one, so the empty result without plainFile can come only from
    // the content: 4096 equal bytes that are no video.
    const std::wstring garbage = Write("broken.mkv", std::string(4096, '\x5a'));
    // A folder with a video extension: plainFile accepts files, and the name alone must not let
    // this pass as one.
    fs::create_directories(env.dir.path() / "folder.avi");
    // Without plainFile a file gives an item only if it is found to be video, so the song and the
    // garbage give none. With it they give one item each, unprobed. The probed field is read only
    // for cases that give an item.
    struct Case {
        std::wstring path;
        bool plainFile;
        std::vector<std::wstring> expected;
        bool probed;
    } cases[] = {
        {video, false, {video}, true},
        {video, true, {video}, true},
        {audio, false, {}, false},
        {audio, true, {audio}, false},
        {garbage, false, {}, false},
        {garbage, true, {garbage}, false},
        {Root("missing.mp4"), true, {}, false},
        {Root("folder.avi"), true, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.path) + (c.plainFile ? " plain" : ""));
        std::vector<PlaylistItemPtr> items;
        ResolvePathToItems(items, &env.registry, c.path, kPlaylistItemFile, c.plainFile, nullptr);
        EXPECT_EQ(test::ItemPaths(items), c.expected);
        // An empty result has been compared already, and items[0] below would be out of range.
        if (items.empty()) continue;
        std::wstring seconds;
        // A probed item carries the clip's length; an unprobed one has none.
        EXPECT_EQ(items[0]->GetMeta(MetaType::LengthSeconds, seconds), c.probed);
        // ...and its video size, which the track list shows.
        EXPECT_EQ(items[0]->HasTech("v_width") && items[0]->HasTech("v_height"), c.probed);
        // The default "0" lets a missing width fail the comparison; std::stoi would throw on empty
        // text and end the test there.
        if (c.probed) {
            EXPECT_GT(std::stoi(items[0]->GetTech("v_width", "0")), 0);
        }
        EXPECT_EQ(items[0]->kind, kPlaylistItemFile);
    }
}

TEST_F(PathResolverTest, DvdFolderFromItsOwnPathOrItsVideoTsFolder) {
    fs::create_directories(env.dir.path() / "Movie" / "VIDEO_TS");
    fs::create_directories(env.dir.path() / "Plain");
    const std::wstring movie = Root("Movie");
    // The four spellings must all end as the movie folder without a trailing slash.
    // Movie/VIDEO_TS/ therefore loses its slash and its last folder, and the title is built from
    // the shortened path.
    for (const std::wstring& path :
         {movie, movie + L"/", Root("Movie/VIDEO_TS"), Root("Movie/VIDEO_TS/")}) {
        SCOPED_TRACE(Narrow(path));
        std::vector<PlaylistItemPtr> items;
        ResolvePathToItems(items, &env.registry, path, kPlaylistItemDvd, false, nullptr);
        ASSERT_EQ(test::ItemPaths(items), std::vector<std::wstring>{movie});
        std::wstring title;
        EXPECT_TRUE(items[0]->GetMeta(MetaType::Title, title));
        EXPECT_EQ(title, L"DVD (" + movie + L")");
        EXPECT_EQ(items[0]->kind, kPlaylistItemDvd);
    }
    // plainFile doesn't help a folder that has no VIDEO_TS, but it does let a regular file through
    // under the DVD kind, with its own path.
    EXPECT_TRUE(Resolve(Root("Plain"), kPlaylistItemDvd, true).empty());
    const std::wstring file = Write("notes.txt", "x");
    EXPECT_EQ(Resolve(file, kPlaylistItemDvd, true), std::vector<std::wstring>{file});
}

TEST_F(PathResolverTest, FolderScanIsDepthFirstInNameOrderAndTakesMediaMasksOnly) {
    // The folder a_sub is finished before b.MP4 is taken, so the deepest clip, c.ts, comes first
    // in the result. The other entries made here each fail one condition and must leave no item.
    const fs::path root = env.dir.path() / "tree";
    const std::wstring nested = test::LinkClip(root / "a_sub" / "deeper", "c.ts", "ts_mpeg2_mp2");
    const std::wstring b = test::LinkClip(root, "b.MP4", "mp4_h264_aac");
    // A WebM clip under an .mkv name: the name has to match a mask, but the container inside need
    // not agree with it.
    const std::wstring z = test::LinkClip(root, "z.mkv", "webm_vp8_vorbis");
    test::LinkClip(root, "m_song.mp3", "mp3_audio");           // not a video mask
    test::LinkClip(root, "n_video.txt", "mp4_h264_aac");       // a video, but not by its name
    test::LinkClip(root / "a_sub", "x_audio.avi", "wav_pcm");  // a video mask, but audio only
    // The list names b.MP4, so a scan that opened it would show that clip twice. The temporary
    // stream closes at the end of the statement, which puts the text on disk before the scan.
    std::ofstream(root / "list.m3u") << Narrow(b) << "\n";     // lists are not read in a scan
    // The name matches a video mask but the target doesn't exist; the scan has to pass over it and
    // go on.
    fs::create_symlink(root / "gone.mp4", root / "dangling.mp4");

    std::vector<PlaylistItemPtr> items;
    ScanFolder(items, &env.registry, WideFromPath(root), nullptr);
    EXPECT_EQ(test::ItemPaths(items), (std::vector<std::wstring>{nested, b, z}));
}

TEST_F(PathResolverTest, FolderScanEndsOnLinkCycles) {
    const fs::path root = env.dir.path() / "loop";
    const std::wstring clip = test::LinkClip(root / "sub", "clip.mp4", "mp4_h264_aac");
    // Followed blindly, the links give paths without end, such as
    // sub/back_to_root/sub/back_to_root. The clip can be reached through each of them, so a single
    // item shows that the folder's files were taken once.
    fs::create_directory_symlink(root, root / "sub" / "back_to_root");
    fs::create_directory_symlink(root / "sub", root / "sub" / "itself");
    std::vector<PlaylistItemPtr> items;
    ScanFolder(items, &env.registry, WideFromPath(root), nullptr);
    EXPECT_EQ(test::ItemPaths(items), std::vector<std::wstring>{clip});
}

TEST_F(PathResolverTest, StopCheckEndsAScanWithWhatWasFound) {
    const fs::path root = env.dir.path() / "many";
    for (int i = 0; i < 6; ++i)
        test::LinkClip(root, "clip" + std::to_string(i) + ".mp4", "mp4_h264_aac");
    std::vector<PlaylistItemPtr> items;
    // The check looks at the vector being filled and turns true with the first clip. One item out
    // of six shows that it is asked between files and that what was found before the stop is kept.
    ScanFolder(items, &env.registry, WideFromPath(root), [&items] { return !items.empty(); });
    EXPECT_EQ(items.size(), 1u);

    // The vector still holds the clip from the scan. Here the check is true from the start, so not
    // even a single existing file may be added.
    items.clear();
    ResolvePathToItems(items, &env.registry, WideFromPath(root / "clip0.mp4"), kPlaylistItemFile,
                       true, [] { return true; });
    EXPECT_TRUE(items.empty());
}

TEST_F(PathResolverTest, M3uEntriesAfterHeadersInOrderWithMissingPathsSkipped) {
    const std::wstring a = test::LinkClip(env.dir.path(), "a.mp4", "mp4_h264_aac");
    const std::wstring b = test::LinkClip(env.dir.path(), "b.avi", "avi_mpeg4_mp3");
    const std::wstring inFolder = test::LinkClip(env.dir.path() / "folder", "f.webm",
                                                 "webm_vp8_vorbis");
    const std::wstring nestedClip = test::LinkClip(env.dir.path(), "n.flv", "flv_flv1_mp3");
    Write("nested.m3u", Narrow(nestedClip) + "\n");
    // Mixes both kinds of line end, empty and blank lines, and a last entry with no line end. In
    // turn the entries give a, nothing, b, the clip inside the folder, the clip named by the
    // nested list, nothing, and a again: folders and lists expand in place, and a repeated entry
    // is kept.
    const std::wstring list = Write(
        "list.m3u",
        "#EXTM3U\r\n"
        "#EXTINF:1,First\r\n" +
            Narrow(a) + "\r\n\r\n" + "#EXTINF:2,Missing\n" + Narrow(Root("missing.mp4")) + "\n" +
            "   \t \n" + Narrow(b) + "\n" +  // the line after a missing path is still a path
            Narrow(Root("folder")) + "\n" + Narrow(Root("nested.m3u")) + "\n" +
            "#EXTINF:3,Audio\n" + Narrow(Root("no-such")) + "\n" + Narrow(a));
    EXPECT_EQ(Resolve(list, kPlaylistItemFile, true),
              (std::vector<std::wstring>{a, b, inFolder, nestedClip, a}));
}

TEST_F(PathResolverTest, M3uRelativeEntriesBesideTheListFirstThenInTheCurrentFolder) {
    test::LinkClip(env.dir.path() / "here", "rel.mp4", "mp4_h264_aac");
    const std::wstring list = Write("relative.m3u", "rel.mp4\n");
    // The current folder belongs to the whole process, so it is saved here and put back below;
    // later tests would otherwise start inside this test's directory.
    const fs::path before = fs::current_path();
    EXPECT_TRUE(Resolve(list, kPlaylistItemFile, false).empty());
    fs::current_path(env.dir.path() / "here");
    std::vector<std::wstring> found = Resolve(list, kPlaylistItemFile, false);
    // An entry found through the current folder keeps its relative text as the item path. One
    // found beside its list gets the list's folder in front, as the moved case below shows.
    EXPECT_EQ(found, std::vector<std::wstring>{L"rel.mp4"});

    // A list moved with its media: its entries are found beside it, whatever the current folder.
    const std::wstring moved = test::LinkClip(env.dir.path() / "moved" / "media", "rel.mp4",
                                              "webm_vp8_vorbis");
    const std::wstring movedList = Write("moved/list.m3u8", "#EXTM3U\nmedia/rel.mp4\n");
    found = Resolve(movedList, kPlaylistItemFile, false);
    fs::current_path(before);
    EXPECT_EQ(found, std::vector<std::wstring>{moved});
}

TEST_F(PathResolverTest, M3uNamesKeepTheirBlanksButNotTheirLineEnds) {
    // This name and the plain one differ by a single trailing space. A reader that trimmed blanks
    // would give the plain clip for both entries.
    const std::wstring trailing = test::LinkClip(env.dir.path(), "clip.mp4 ", "mp4_h264_aac");
    const std::wstring leading = test::LinkClip(env.dir.path(), "  two.mp4", "mp4_h264_aac");
    const std::wstring plain = test::LinkClip(env.dir.path(), "clip.mp4", "avi_mpeg4_mp3");
    // The header line ends in a blank before its line end and must still be passed over. The first
    // entry loses the carriage return but keeps the space in front of it.
    const std::wstring list = Write("blanks.m3u", "#EXTM3U \r\n" + Narrow(trailing) + "\r\n" +
                                                      "  two.mp4\n" +  // relative, beside the list
                                                      Narrow(plain) + "\r\n");
    EXPECT_EQ(Resolve(list, kPlaylistItemFile, false),
              (std::vector<std::wstring>{trailing, leading, plain}));
}

TEST_F(PathResolverTest, M3u8IsUtf8WithNonAsciiNamesAndItsExtensionInAnyCase) {
    const std::wstring accented = test::LinkClip(env.dir.path(), "Größe ñ 東京.mp4",
                                                 "mp4_h264_aac");
    // A name in a legacy encoding: its bytes are not UTF-8 and must still be found.
    const std::wstring latin1 = test::LinkClip(env.dir.path(), "caf\xe9.mp4", "mp4_h264_aac");
    // The upper-case extension must still mark this as a list. The byte order mark stands before
    // the header, so the first line begins with '#' only once those three bytes are dropped.
    const std::wstring list = Write(
        "LIST.M3U8", "\xEF\xBB\xBF#EXTM3U\n" + Narrow(accented) + "\n" + Narrow(latin1) + "\n");
    EXPECT_EQ(Resolve(list, kPlaylistItemFile, false),
              (std::vector<std::wstring>{accented, latin1}));
}

TEST_F(PathResolverTest, ListsNamingThemselvesOrEachOtherAreReadOnceEach) {
    const std::wstring clip = test::LinkClip(env.dir.path(), "clip.mp4", "mp4_h264_aac");
    const std::wstring a = Root("a.m3u");
    const std::wstring b = Root("b.m3u8");
    // Starting at a, its own name is refused, b is opened and gives the clip while refusing a and
    // itself, and the last line is refused too. Starting at b, a is opened first and adds nothing,
    // then the clip follows. Either way there is one item.
    Write("a.m3u", Narrow(a) + "\n" + Narrow(b) + "\n" + Narrow(a) + "\n");
    Write("b.m3u8", Narrow(a) + "\n" + Narrow(clip) + "\n" + Narrow(b) + "\n");
    EXPECT_EQ(Resolve(a, kPlaylistItemFile, false), std::vector<std::wstring>{clip});
    EXPECT_EQ(Resolve(b, kPlaylistItemFile, false), std::vector<std::wstring>{clip});
}

TEST_F(PathResolverTest, MalformedListsGiveWhatTheyHoldAndNeverHang) {
    const std::wstring clip = test::LinkClip(env.dir.path(), "clip.mp4", "mp4_h264_aac");
    std::string garbage;
    // 7919 is odd, so each run of 256 steps gives all 256 byte values, with zero, carriage return
    // and line feed among them. The product stays within int: at most 19999 * 7919 = 158372081.
    for (int i = 0; i < 20000; ++i) garbage.push_back(static_cast<char>((i * 7919) % 256));
    // The line feed after the garbage ends whatever line it left open, so the clip's path starts
    // on a line of its own.
    const std::wstring binary = Write("garbage.m3u", garbage + "\n" + Narrow(clip) + "\n");
    EXPECT_EQ(Resolve(binary, kPlaylistItemFile, false), std::vector<std::wstring>{clip});

    // A line of 1 GiB, then an entry: real text at its start, the rest a hole of a sparse file.
    const std::string huge = Narrow(Root("huge.m3u"));
    {
        const int fd = ::open(huge.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        const std::string head(256 * 1024, 'x');
        ASSERT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
        const std::string tail = "\n" + Narrow(clip) + "\n";
        // Writing at offset 2^30 leaves the range after the first 262144 bytes unwritten, and it
        // reads back as zeros. The first line feed is therefore at byte 1073741824, and the clip
        // is the second line.
        ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), off_t{1} << 30),
                  static_cast<ssize_t>(tail.size()));
        ::close(fd);
    }
    EXPECT_EQ(Resolve(Utf8ToWide(huge), kPlaylistItemFile, false), std::vector<std::wstring>{clip});

    // A pipe under a list's name is refused at once instead of waiting for a writer.
    const std::string pipe = Narrow(Root("pipe.m3u"));
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::vector<PlaylistItemPtr> items;
    // Called directly because the return value tells a list that can't be read from one that holds
    // nothing. Both failed reads share the vector, which must stay empty.
    EXPECT_FALSE(ReadM3uList(items, &env.registry, Utf8ToWide(pipe), nullptr, false));

    EXPECT_FALSE(ReadM3uList(items, &env.registry, Root("absent.m3u"), nullptr, false));
    EXPECT_TRUE(items.empty());
}

TEST_F(PathResolverTest, ListFilesAsMessagesAndAsOldArchives) {
    const std::wstring clip = test::LinkClip(env.dir.path(), "clip.mp4", "mp4_h264_aac");

    Playlist list;
    // These files need not exist: paths from a message are taken as stored, while a missing path
    // in an M3U list is skipped.
    for (const wchar_t* name : {L"/media/one.mkv", L"/media/two.mkv"}) {
        auto item = std::make_shared<PlaylistItem>();
        item->meta.Set(MetaType::ItemPath, name);
        list.AddItem(item);
    }
    playlist::Playlist message;
    PlaylistToProto(list, message);
    const std::wstring modern = Write("modern.tsppl", message.SerializeAsString());
    EXPECT_EQ(Resolve(modern, kPlaylistItemFile, true),
              (std::vector<std::wstring>{L"/media/one.mkv", L"/media/two.mkv"}));

    // Reading an old archive keeps only the items that carry this program's key, so the item owned
    // by "x" is left out.
    const std::string key = WideToUtf8(GetStaticProgramInfo(nullptr)->GetProgramKey());
    test::LegacyArchive archive;
    test::LegacyPlaylist old;
    for (const auto& [path, owner] :
         {std::pair{"/old/mine.avi", key}, std::pair{"/old/other.avi", std::string("x")}}) {
        test::LegacyItem item;
        // No other meta field is set, so the path in the result comes from this one.
        item.meta.push_back({1017, std::string(path)});
        item.tech.push_back({"program_key", owner});
        old.items.push_back(item);
    }
    archive.playlists.push_back(old);
    const std::wstring legacy = Write("legacy.TSPL", archive.BuildListFile());
    EXPECT_EQ(Resolve(legacy, kPlaylistItemFile, true),
              std::vector<std::wstring>{L"/old/mine.avi"});

    // A list file that is neither form adds nothing and the entries after it are still read.
    const std::wstring bad = Write("bad.tsppl", std::string("\xff\xff\xff\xff garbage", 12));
    const std::wstring outer = Write("outer.m3u", Narrow(bad) + "\n" + Narrow(clip) + "\n");
    EXPECT_EQ(Resolve(outer, kPlaylistItemFile, true), std::vector<std::wstring>{clip});
    // Three missing bytes at the end cost the whole archive: the result is empty, not the items
    // that came before the break.
    const std::string truncated = archive.BuildListFile();
    EXPECT_TRUE(Resolve(Write("cut.tspl", truncated.substr(0, truncated.size() - 3)),
                        kPlaylistItemFile, true)
                    .empty());
}

TEST(MediaFileTypes, SupportedNamesAndFilters) {
    using namespace std::string_literals;
    test::FillEnvironment env;
    // The names alone decide, as no such files are made here. Lists and audio files count as
    // unsupported, though the resolver can take both.
    const struct {
        const wchar_t* name;
        bool supported;
    } cases[] = {{L"a.mp4", true},  {L"A.MKV", true},      {L"clip.mp", true},
                 {L"x.ts", true},   {L"notes.txt", false}, {L"list.m3u", false},
                 {L"noext", false}, {L"song.mp3", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsSupportedMediaFile(&env.registry, c.name), c.supported) << WideToUtf8(c.name);
    }

    std::wstring masks;
    GetVideoFileMasks(masks);
    std::wstring filter;
    int index = 0;
    BuildMediaFileFilter(filter, &env.registry, &index);
    // The index comes back as the place of the video entry, counted from one: "All video files" is
    // the second pair.
    EXPECT_EQ(index, 2);
    // The s suffix keeps the nulls inside the literal; without it the comparison would stop at the
    // first one. Each label and mask ends in a null, and one more ends the whole filter.
    EXPECT_EQ(filter, L"All files\0*.*\0All video files\0"s + masks + L"\0\0"s);

    std::wstring extension;
    BuildPlaylistFileFilter(filter, &env.registry, true, extension);
    EXPECT_EQ(extension, L"tsppl");
    // The companion player is not installed here, so its name is missing before " playlists".
    EXPECT_EQ(
        filter,
        L" playlists (*.tsppl)\0*.tsppl\0Playlists (*.m3u)\0*.m3u\0Playlists in Utf-8 (*.m3u8)\0*.m3u8\0\0"s);
    // The string still holds "tsppl" from the call above; cleared, it shows that the false form
    // sets no extension.
    extension.clear();
    BuildPlaylistFileFilter(filter, &env.registry, false, extension);
    EXPECT_TRUE(extension.empty());
    // Label and mask name the extensions in different orders, so neither text can be built from
    // the other by copying.
    EXPECT_EQ(filter,
              L"Playlist files (*.tspl;*.tsppl;*.m3u;*.m3u8)\0*.tsppl;*.tspl;*.m3u;*.m3u8\0\0"s);
}

}  // namespace
