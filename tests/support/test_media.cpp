/*
 * Makes small media clips with the ffmpeg program and keeps them in a cache folder, so that a clip
 * is encoded once and then reused. A clip's description, from the catalogue or built by a caller,
 * is turned into an ffmpeg command line; the hash of that line goes into the file's name, so a
 * changed recipe leads to a new file. New clips are written under a temporary name and renamed
 * when complete. Failures to start or run ffmpeg come out as exceptions.
 */
#include "tests/support/test_media.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <mutex>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawnp, so that ffmpeg runs with the test's own environment.
extern char** environ;

namespace test {
namespace {

// What RunFfmpeg keeps of the program's output.
constexpr std::size_t kMostFfmpegOutput = 64 * 1024;

// The catalogue copies these tags on its first use, so that use must not come from another file's
// static initialiser, which may run before this vector is built.
const std::vector<std::pair<std::string, std::string>> kAllTags = {
    {"title", "Clip Title"}, {"artist", "Clip Artist"}, {"album", "Clip Album"},
    {"track", "3"},          {"date", "2021"},          {"comment", "made for tests"},
};

// Ends the description with a 1:1 pixel shape. The anamorphic clip is spelled out in full instead,
// because its 16 and 15 must agree with the setsar filter in its arguments.
MediaVideo Video(const char* codec, const char* encoder, int width, int height, int num, int den,
                 std::vector<std::string> args = {}) {
    return MediaVideo{codec, encoder, width, height, num, den, std::move(args), 1, 1};
}

const std::vector<MediaClip>& Catalogue() {
    // Built on the first call and kept until the program ends, which lets Describe hand out
    // references into it. Entries are filled by position, so a new field in the middle of
    // MediaClip would shift the values of each entry.
    static const std::vector<MediaClip> clips = {
        {"mp4_h264_aac",
         "mp4",
         "mp4",
         Video("h264", "libx264", 160, 120, 25, 1, {"-preset", "ultrafast", "-pix_fmt", "yuv420p"}),
         {{"aac", "aac", 44100, 2}},
         false,
         false,
         kAllTags},
        {"mkv_h264_2audio_sub",
         "mkv",
         "matroska",
         Video("h264", "libx264", 178, 100, 30000, 1001,
               {"-preset", "ultrafast", "-pix_fmt", "yuv420p"}),
         {{"aac", "aac", 48000, 2}, {"ac3", "ac3", 48000, 1}},
         true,
         true,
         {{"title", "Two Tongues"}, {"artist", "Clip Artist"}},
         1.0,
         true},
        {"avi_mpeg4_mp3",
         "avi",
         "avi",
         Video("mpeg4", "mpeg4", 176, 144, 25, 2),
         {{"mp3", "libmp3lame", 22050, 1}},
         false,
         false,
         {}},
        {"mov_mjpeg_pcm",
         "mov",
         "mov",
         Video("mjpeg", "mjpeg", 122, 76, 15, 1, {"-pix_fmt", "yuvj420p"}),
         {{"pcm_s16le", "pcm_s16le", 22050, 1}},
         false,
         false,
         {}},
        {"webm_vp8_vorbis",
         "webm",
         "webm",
         Video("vp8", "libvpx", 160, 90, 10, 1,
               {"-deadline", "realtime", "-cpu-used", "8", "-b:v", "200k"}),
         {{"vorbis", "libvorbis", 48000, 2}},
         false,
         false,
         {}},
        {"ts_mpeg2_mp2",
         "ts",
         "mpegts",
         Video("mpeg2video", "mpeg2video", 160, 120, 25, 1),
         {{"mp2", "mp2", 48000, 2}},
         false,
         false,
         {}},
        {"flv_flv1_mp3",
         "flv",
         "flv",
         Video("flv1", "flv", 160, 120, 15, 1),
         {{"mp3", "libmp3lame", 44100, 1}},
         false,
         false,
         {}},
        {"wmv_wmv2_wmav2",
         "wmv",
         "asf",
         Video("wmv2", "wmv2", 160, 120, 25, 1),
         {{"wmav2", "wmav2", 44100, 2}},
         false,
         false,
         {}},
        {"ogv_theora_vorbis",
         "ogv",
         "ogg",
         Video("theora", "libtheora", 160, 120, 24, 1),
         {{"vorbis", "libvorbis", 44100, 2}},
         false,
         false,
         {}},
        {"mkv_h264_vfr",
         "mkv",
         "matroska",
         Video("h264", "libx264", 160, 120, 25, 1,
               {"-preset", "ultrafast", "-pix_fmt", "yuv420p", "-vf",
                "select=not(between(n\\,5\\,14))", "-fps_mode", "vfr"}),
         {{"aac", "aac", 44100, 2}},
         false,
         false,
         {}},
        {"mp4_h264_aac_long",
         "mp4",
         "mp4",
         Video("h264", "libx264", 320, 240, 25, 1, {"-preset", "ultrafast", "-pix_fmt", "yuv420p"}),
         {{"aac", "aac", 44100, 2}},
         false,
         false,
         {},
         4.0},
        {"mp4_anamorphic",
         "mp4",
         "mp4",
         {"h264",
          "libx264",
          180,
          144,
          25,
          1,
          {"-preset", "ultrafast", "-pix_fmt", "yuv420p", "-vf", "setsar=16/15"},
          16,
          15},
         {},
         false,
         false,
         {}},
        {"mp4_h264_aac_30s",
         "mp4",
         "mp4",
         Video("h264", "libx264", 160, 120, 25, 1, {"-preset", "ultrafast", "-pix_fmt", "yuv420p"}),
         {{"aac", "aac", 44100, 2}},
         false,
         false,
         {},
         30.0},
        // A key picture every second, as cameras and broadcasts give them.
        {"mkv_h264_aac_20s",
         "mkv",
         "matroska",
         Video("h264", "libx264", 320, 240, 25, 1,
               {"-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "25"}),
         {{"aac", "aac", 48000, 2}},
         false,
         false,
         {},
         20.0},
        {"mp4_h264_video",
         "mp4",
         "mp4",
         Video("h264", "libx264", 160, 120, 25, 1, {"-preset", "ultrafast", "-pix_fmt", "yuv420p"}),
         {},
         false,
         false,
         {}},
        {"ts_h264_small",
         "ts",
         "mpegts",
         Video("h264", "libx264", 160, 120, 25, 1, {"-preset", "ultrafast", "-pix_fmt", "yuv420p"}),
         {},
         false,
         false,
         {}},
        {"ts_h264_large_later",
         "ts",
         "mpegts",
         Video("h264", "libx264", 320, 240, 25, 1,
               {"-preset", "ultrafast", "-pix_fmt", "yuv420p", "-output_ts_offset", "1"}),
         {},
         false,
         false,
         {}},
        // Six seconds: longer than FFmpeg reads of a transport stream to find its streams.
        {"ts_first_program",
         "ts",
         "mpegts",
         Video("h264", "libx264", 96, 64, 10, 1,
               {"-preset", "ultrafast", "-pix_fmt", "yuv420p", "-b:a", "64k"}),
         {{"mp2", "mp2", 48000, 1}},
         false,
         false,
         {},
         6.0},
        {"ts_second_program_later",
         "ts",
         "mpegts",
         Video("h264", "libx264", 96, 64, 10, 1,
               {"-preset", "ultrafast", "-pix_fmt", "yuv420p", "-b:a", "64k", "-output_ts_offset",
                "6", "-program", "program_num=1:st=0:st=1", "-program", "program_num=2:st=2",
                "-tables_version", "1"}),
         {{"mp2", "mp2", 48000, 1}, {"mp2", "mp2", 48000, 1}},
         false,
         false,
         {}},
        {"mp4_h264_30aac",
         "mp4",
         "mp4",
         Video("h264", "libx264", 96, 64, 10, 1, {"-preset", "ultrafast", "-pix_fmt", "yuv420p"}),
         std::vector<MediaAudio>(30, MediaAudio{"aac", "aac", 8000, 1}),
         false,
         false,
         {}},
        {"mp3_audio", "mp3", "mp3", {}, {{"mp3", "libmp3lame", 44100, 2}}, false, false, kAllTags},
        {"wav_pcm", "wav", "wav", {}, {{"pcm_s16le", "pcm_s16le", 8000, 1}}, false, false, {}},
        {"flac_audio", "flac", "flac", {}, {{"flac", "flac", 48000, 2}}, false, false, kAllTags},
        {"m4a_aac", "m4a", "ipod", {}, {{"aac", "aac", 22050, 1}}, false, false, kAllTags},
        {"ogg_vorbis",
         "ogg",
         "ogg",
         {},
         {{"vorbis", "libvorbis", 44100, 2}},
         false,
         false,
         kAllTags},
    };
    return clips;
}

// An input file beside the clips, written once.
std::filesystem::path SideFile(const std::filesystem::path& folder, const std::string& name,
                               const std::string& content) {
    std::filesystem::path file = folder / name;
    if (!std::filesystem::exists(file)) {
        // Written under a name with the process id and then renamed, so that another test process
        // never finds the file half written. The temporary stream is closed at the end of its
        // statement, before the rename.
        std::filesystem::path part = folder / (name + "." + std::to_string(::getpid()));
        std::ofstream(part, std::ios::binary) << content;
        std::filesystem::rename(part, file);
    }
    return file;
}

// Gives six decimals: 4.0 becomes "4.000000". The text is part of the hashed command line, so
// another format would rename the cached clips.
std::string Seconds(double s) { return std::to_string(s); }

// The ffmpeg arguments after the program name, without the output file.
std::vector<std::string> Recipe(const MediaClip& clip, const std::filesystem::path& folder) {
    // ffmpeg must neither wait for keys from the terminal nor ask before it overwrites a partial
    // file left by an earlier run.
    std::vector<std::string> args = {"-nostdin", "-v", "error", "-y"};
    // Counts the inputs in the order they are added, as ffmpeg numbers them. With a picture, two
    // sounds, subtitles and chapters they are 0, 1 and 2, 3, and 4; each map must take its number
    // right after its input is added.
    int input = 0;
    std::vector<std::string> maps;
    const MediaVideo& v = clip.video;
    if (!v.codec.empty()) {
        args.insert(args.end(),
                    {"-f", "lavfi", "-i",
                     "testsrc2=size=" + std::to_string(v.width) + "x" + std::to_string(v.height) +
                         ":rate=" + std::to_string(v.rate_num) + "/" + std::to_string(v.rate_den) +
                         ":duration=" + Seconds(clip.seconds)});
        maps.insert(maps.end(), {"-map", std::to_string(input++) + ":v"});
    }
    for (std::size_t i = 0; i < clip.audio.size(); ++i) {
        // Each sound stream has its own pitch, 440 Hz, then 660, then 880, so that streams can be
        // told apart by their content.
        args.insert(args.end(), {"-f", "lavfi", "-i",
                                 "sine=frequency=" + std::to_string(440 + 220 * i) +
                                     ":sample_rate=" + std::to_string(clip.audio[i].sample_rate) +
                                     ":duration=" + Seconds(clip.seconds)});
        maps.insert(maps.end(), {"-map", std::to_string(input++) + ":a"});
    }
    if (clip.subtitle) {
        args.insert(args.end(), {"-i", SideFile(folder, "subtitle.srt",
                                                "1\n00:00:00,000 --> 00:00:00,900\nHello\n\n")
                                           .string()});
        maps.insert(maps.end(), {"-map", std::to_string(input++) + ":s"});
    }
    if (clip.chapters) {
        // Half the clip's length in milliseconds: one second gives 500, so the chapters run from 0
        // to 500 and from 500 to 1000.
        const long half = std::lround(clip.seconds * 500);
        const std::string marks =
            ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=" + std::to_string(half) +
            "\ntitle=Opening\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=" + std::to_string(half) +
            "\nEND=" + std::to_string(2 * half) + "\ntitle=Closing\n";
        args.insert(args.end(),
                    {"-f", "ffmetadata", "-i", SideFile(folder, "chapters.txt", marks).string()});
        maps.insert(maps.end(), {"-map_chapters", std::to_string(input++)});
    }
    // The maps wait until here because ffmpeg applies options to the next file named: before
    // another -i they would be taken as options of that input.
    args.insert(args.end(), maps.begin(), maps.end());
    if (!v.codec.empty()) {
        args.insert(args.end(), {"-c:v", v.encoder});
        // These may hold any output option, not just the encoder's: some catalogue entries set the
        // sound bit rate, a timestamp offset or the programs here. They are used only when the
        // clip has a picture.
        args.insert(args.end(), v.encoder_args.begin(), v.encoder_args.end());
    }
    for (std::size_t i = 0; i < clip.audio.size(); ++i) {
        std::string n = std::to_string(i);
        // The number counts sound streams of the output, not inputs, so it starts at 0 even when
        // the picture is input 0.
        args.insert(args.end(), {"-c:a:" + n, clip.audio[i].encoder, "-ac:a:" + n,
                                 std::to_string(clip.audio[i].channels)});
    }
    if (clip.subtitle) args.insert(args.end(), {"-c:s", "srt"});
    if (clip.attachment) {
        // Matroska needs a MIME type for an attachment, so it is set on the attachment stream.
        args.insert(args.end(),
                    {"-attach", SideFile(folder, "font.ttf", std::string(64, '\x01')).string(),
                     "-metadata:s:t", "mimetype=application/x-truetype-font"});
    }
    for (const auto& [key, value] : clip.tags)
        args.insert(args.end(), {"-metadata", key + "=" + value});
    // The format has to be named, since Make has ffmpeg write to a name ending in ".part" and a
    // process id, which tells it nothing.
    args.insert(args.end(), {"-f", clip.muxer});
    return args;
}

}  // namespace

// Describes a one-picture-stream clip outside the catalogue, to be passed to Make; Describe and
// Get don't know its name. yuv420p shares colour samples between pairs of columns and rows and so
// needs even sizes; 161x90 has an odd width and gets yuv444p, while 160x90 gets yuv420p.
MediaClip SizedVideoClip(int width, int height) {
    MediaClip clip;
    clip.name = "h264_" + std::to_string(width) + "x" + std::to_string(height);
    clip.extension = "mkv";
    clip.muxer = "matroska";
    // The test pattern comes in even sizes only: it is scaled to the size.
    clip.video = Video("h264", "libx264", width, height, 25, 1,
                       {"-preset", "ultrafast", "-vf",
                        "scale=" + std::to_string(width) + ":" + std::to_string(height), "-pix_fmt",
                        width % 2 || height % 2 ? "yuv444p" : "yuv420p"});
    return clip;
}

// Runs ffmpeg and waits for it to end, throwing when it can't be started, exits with a code other
// than zero or is killed by a signal; who opens the message. With output given, its standard
// output and errors are collected there together, replacing what it held, and also go into the
// failure message. With a null output the program writes to the test's own streams.
void RunFfmpeg(const std::string& who, const std::vector<std::string>& args, std::string* output) {
    std::vector<char*> argv;
    std::string program = "ffmpeg";
    argv.push_back(program.data());
    // posix_spawnp takes non-const pointers but doesn't change the strings. They point into args,
    // which must stay unchanged until the spawn.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int ends[2] = {-1, -1};
    // Close-on-exec keeps both ends out of other programs started meanwhile; one that held the
    // write end would delay the end of the output. The copies made by dup2 don't carry the flag,
    // so ffmpeg keeps those.
    if (output && pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error(who + ": no pipe for ffmpeg's output");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output) {
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
    }
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (output) {
        // Our own write end has to go before the loop, or read would never report the end of the
        // output.
        close(ends[1]);
        output->clear();
        char buffer[4096];
        // Skipped when the spawn failed. Otherwise it runs until read returns 0, once every holder
        // of the write end has closed it; an interrupted read is tried again.
        for (ssize_t got; spawned == 0 && (got = read(ends[0], buffer, sizeof buffer)) != 0;) {
            if (got < 0) {
                if (errno == EINTR) continue;
                break;
            }
            // Read on past the limit, so that the program never waits on a full pipe.
            const std::size_t room = kMostFfmpegOutput -
                                     std::min(kMostFfmpegOutput, output->size());
            output->append(buffer, std::min(room, static_cast<std::size_t>(got)));
        }
        close(ends[0]);
    }
    // Checked only now, so that the pipe is closed before the exception leaves.
    if (spawned != 0)
        throw std::runtime_error(who + ": cannot start ffmpeg (run scripts/setup.sh)");
    int status = 0;
    // A signal can interrupt the wait, so it is repeated; status counts only once the child has
    // been collected.
    while (waitpid(pid, &status, 0) < 0) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string line;
        for (const std::string& a : args) line += " " + a;
        throw std::runtime_error(who + ": ffmpeg failed:" + line + (output ? "\n" + *output : ""));
    }
}

std::filesystem::path Media::CacheFolder() { return REELSMITH_TEST_MEDIA_DIR; }

// The reference points into the catalogue and stays valid for the rest of the program. An unknown
// name throws rather than giving an empty clip.
const MediaClip& Media::Describe(const std::string& name) {
    for (const MediaClip& clip : Catalogue()) {
        if (clip.name == name) return clip;
    }
    throw std::runtime_error("test media: no clip named " + name);
}

std::vector<std::string> Media::Names() {
    std::vector<std::string> names;
    for (const MediaClip& clip : Catalogue()) names.push_back(clip.name);
    return names;
}

std::filesystem::path Media::Get(const std::string& name) { return Make(Describe(name)); }

// Returns the cached file when the same recipe has been made before, else encodes it. The recipe
// is worked out in either case, since the file's name depends on it; that also writes the side
// files it mentions.
std::filesystem::path Media::Make(const MediaClip& clip) {
    // One clip at a time within the process: temporary names differ only by process id, so two
    // threads making the same clip would write to the same file.
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    std::filesystem::path folder = CacheFolder();
    std::filesystem::create_directories(folder);
    std::vector<std::string> args = Recipe(clip, folder);
    std::string joined;
    // The line break keeps neighbouring arguments apart, so that "ab", "c" and "a", "bc" don't
    // join into the same text.
    for (const std::string& a : args) joined += a + '\n';
    // Sixteen hex digits and the closing zero.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016zx", std::hash<std::string>{}(joined));
    std::filesystem::path file = folder / (clip.name + "-" + hash + "." + clip.extension);
    if (std::filesystem::exists(file)) return file;

    std::filesystem::path part = folder /
                                 (clip.name + "-" + hash + ".part" + std::to_string(::getpid()));
    // The output comes last, as ffmpeg expects, and is added after hashing: its process id would
    // otherwise give each run a new name and defeat the cache.
    args.push_back(part.string());
    RunFfmpeg("test media", args);
    // Reached only when ffmpeg succeeded, so a file under the final name is complete. If two
    // processes make the same clip, the later rename replaces the earlier file with one from the
    // same recipe.
    std::filesystem::rename(part, file);
    return file;
}

}  // namespace test
