#pragma once
// Small media clips for the tests, made at run time with Debian's ffmpeg program and shared by
// every test program of a build through a cache folder in the build tree.
//
//     std::filesystem::path clip = test::Media::Get("mp4_h264_aac");
//     const test::MediaClip& made = test::Media::Describe("mp4_h264_aac");
//
// Each clip lasts about one second unless its line says otherwise. The cached file's name carries a
// hash of the command that made it, so a changed recipe makes a new file; files appear by an atomic
// rename, so test programs running side by side never see half a clip. Get throws
// std::runtime_error when ffmpeg is missing or fails, or when the name is unknown.
//
// Clips (name: container; video; audio streams; extras):
//   mp4_h264_aac          mp4; h264 160x120 25 fps; aac 44100 Hz stereo; all six tags
//   mkv_h264_2audio_sub   matroska; h264 178x100 30000/1001 fps; aac 48000 stereo + ac3 48000
//                         mono; a subrip subtitle; a font attachment (no decoder reads it);
//                         title and artist tags; two chapters
//   avi_mpeg4_mp3         avi; mpeg4 176x144 12.5 fps; mp3 22050 Hz mono
//   mov_mjpeg_pcm         mov; mjpeg 122x76 15 fps; pcm_s16le 22050 Hz mono
//   webm_vp8_vorbis       webm; vp8 160x90 10 fps; vorbis 48000 Hz stereo
//   ts_mpeg2_mp2          mpegts; mpeg2video 160x120 25 fps; mp2 48000 Hz stereo
//   flv_flv1_mp3          flv; flv1 160x120 15 fps; mp3 44100 Hz mono
//   wmv_wmv2_wmav2        asf (.wmv); wmv2 160x120 25 fps; wmav2 44100 Hz stereo
//   ogv_theora_vorbis     ogg (.ogv); theora 160x120 24 fps; vorbis 44100 Hz stereo
//   mkv_h264_vfr          matroska; h264 160x120 25 fps with frames 5 to 14 left out (a 0.4 s
//                         gap, variable frame rate); aac 44100 Hz stereo
//   mp4_h264_aac_long     mp4; h264 320x240 25 fps; aac 44100 Hz stereo; four seconds, for runs
//                         that must still be converting when the test acts
//   mp4_anamorphic        mp4; h264 180x144 25 fps with pixels of 16:15 (a 4:3 picture, PAL's
//                         shape at a quarter of its size); no audio
//   mp4_h264_aac_30s      mp4; h264 160x120 25 fps; aac 44100 Hz stereo; thirty seconds, for
//                         runs that measure timing over a length
//   mkv_h264_aac_20s      matroska; h264 320x240 25 fps, a key picture every second; aac 48000 Hz
//                         stereo; twenty seconds, for damaged copies with long damaged stretches
//   mp4_h264_video        mp4; h264 160x120 25 fps; no audio
//   ts_h264_small         mpegts; h264 160x120 25 fps; no audio
//   ts_h264_large_later   mpegts; h264 320x240 25 fps; no audio; its times one second on, so
//                         that its bytes appended to ts_h264_small's make one stream whose
//                         pictures change size
//   ts_first_program      mpegts; h264 96x64 10 fps; mp2 48000 Hz mono; six seconds
//   ts_second_program_later  mpegts; the same streams as program 1 and another mp2 stream as
//                         program 2; its times six seconds on, so that its bytes appended to
//                         ts_first_program's make a stream whose second program starts late
//   mp4_h264_30aac        mp4; h264 96x64 10 fps; thirty aac 8000 Hz mono streams
//   mp3_audio             mp3; no video; mp3 44100 Hz stereo; all six tags
//   wav_pcm               wav; no video; pcm_s16le 8000 Hz mono
//   flac_audio            flac; no video; flac 48000 Hz stereo; all six tags
//   m4a_aac               ipod (.m4a); no video; aac 22050 Hz mono; all six tags
//   ogg_vorbis            ogg; no video; vorbis 44100 Hz stereo; all six tags

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace test {

struct MediaVideo {
    std::string codec;  // FFmpeg's codec name ("h264"); empty when the clip has no video
    std::string encoder;
    int width = 0;
    int height = 0;
    int rate_num = 0;
    int rate_den = 1;
    std::vector<std::string> encoder_args;
    int sar_num = 1;  // the pixel shape
    int sar_den = 1;
};

struct MediaAudio {
    std::string codec;  // FFmpeg's codec name ("aac")
    std::string encoder;
    int sample_rate = 0;
    int channels = 0;
};

// What a clip was made with.
struct MediaClip {
    std::string name;
    std::string extension;  // of the file, without the dot
    std::string muxer;      // ffmpeg's -f value
    MediaVideo video;
    std::vector<MediaAudio> audio;
    bool subtitle = false;
    bool attachment = false;  // a small font file
    std::vector<std::pair<std::string, std::string>> tags;
    double seconds = 1.0;
    bool chapters = false;  // "Opening" from 0 s and "Closing" from half its length
};

// Runs the ffmpeg program with the arguments and waits for it to end. Throws std::runtime_error
// when it cannot start or fails, its text starting with who ("test media: ffmpeg failed: ...").
// With output, what the program writes to its standard output and error is kept there instead
// (up to 64 KiB), and a failure's text ends with it.
void RunFfmpeg(const std::string& who, const std::vector<std::string>& args,
               std::string* output = nullptr);

// A one-second h264 clip of any picture size (even-sized 4:2:0, odd-sized 4:4:4, which the
// encoder takes), no sound, for Media::Make.
MediaClip SizedVideoClip(int width, int height);

class Media {
public:
    // The clip's path, made on first use in this build.
    static std::filesystem::path Get(const std::string& name);
    // A clip of a test's own recipe (not in the catalogue), made and cached as Get does; its name
    // must be unique to the recipe's purpose.
    static std::filesystem::path Make(const MediaClip& clip);
    // The recipe of the clip.
    static const MediaClip& Describe(const std::string& name);
    // Every clip's name, in catalogue order.
    static std::vector<std::string> Names();
    // The folder shared by the build's test programs.
    static std::filesystem::path CacheFolder();
};

}  // namespace test
