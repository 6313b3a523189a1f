#pragma once
// Sources whose every second starts with a mark in both streams, and what the tests measure of a
// conversion of them. A marked part is the ffmpeg program's test picture with a coloured box that
// names the part, over a quiet tone; the first 0.1 s of each of its seconds (its start among them)
// is a white picture and a loud 1 kHz beep. Wherever the output puts a part, its marks tell where
// its sound and its pictures went, and whether they went together. The libraries must be bound
// (test::BindSystemFfmpeg).

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace test {

struct MarkedPart {
    double seconds = 1;
    std::string colour = "red";  // of the box, as the ffmpeg program names colours
    int tone = 300;              // Hz
    std::string size = "160x120";
    // Below 1 the test picture shows through the white, so that no two white pictures are alike:
    // an encoder that leaves out repeated pictures (Theora's) keeps them.
    double flashOpacity = 1;
};

// The ffmpeg program's input of the part's pictures (25 a second), and of its sound (stereo at
// 48000 Hz): "-f", "lavfi", "-i", the source.
std::vector<std::string> MarkedPictures(const MarkedPart& part);
std::vector<std::string> MarkedSound(const MarkedPart& part);

// Makes the part with the ffmpeg program; codecs holds its arguments after the inputs, up to the
// output's path, separated by spaces ("-c:v libx264 -c:a mp2 -f mpegts"). Throws
// std::runtime_error when the program fails.
void MakeMarkedPart(const MarkedPart& part, const std::string& codecs,
                    const std::filesystem::path& file);

// A part as a recording of its own: the part, and the ffmpeg program's arguments that make it (as
// MakeMarkedPart takes them).
struct MarkedRecording {
    MarkedPart part;
    std::string codecs;
};

// Makes the recordings in folder (each alike one once) and joins them byte for byte into file, as
// camera segments and cut broadcasts are joined. Throws std::runtime_error when the ffmpeg program
// fails.
void JoinMarkedRecordings(const std::vector<MarkedRecording>& recordings,
                          const std::filesystem::path& folder, const std::filesystem::path& file);

// How long a part of so many seconds shows pictures: its last picture, at 25 a second, lasts
// past its length when the length is not a whole number of pictures (0.5 s shows 13 pictures).
double PicturesSeconds(double seconds);

// Where a marked source's marks lie when its parts follow one another, each where the pictures
// of the one before end: every whole second of each part from its start.
std::vector<double> MarksOfPartsInARow(const std::vector<double>& partSeconds);

// An output measured, in seconds from its first picture.
struct MarkedTimeline {
    std::vector<double> pictures;  // every picture's time, in order of time
    std::vector<double> flashes;   // where each run of white pictures starts
    std::vector<double> beeps;     // where each beep rises, after 0.15 s at least without one
    double soundStart = 0;         // where the first sample is
    double soundEnd = 0;           // where the last sample ends
    double pictureEnd = 0;         // where the last picture ends (by the stream's frame rate)
    // Stretches of 50 ms or more with no sound louder than a whisper, samples or none, from the
    // first picture to the sound's end; from and to.
    std::vector<std::pair<double, double>> quiet;
};

std::ostream& operator<<(std::ostream& out, const MarkedTimeline& t);

// The file's first picture and sound streams measured; without sound, its pictures alone.
MarkedTimeline MeasureMarkedTimeline(const std::filesystem::path& file, bool withSound = true);

// Checks that the output's flashes lie at the picture marks, to within half a picture (so that a
// picture lost or added before a mark shows), and its beeps at the sound marks, to within inStep
// seconds; that there are no more of either; every mark missed or misplaced fails the test,
// naming it.
void ExpectMarks(const MarkedTimeline& got, const std::vector<double>& pictureMarks,
                 const std::vector<double>& soundMarks, double inStep);
// Both streams marked alike.
inline void ExpectMarksInStep(const MarkedTimeline& got, const std::vector<double>& marks,
                              double inStep) {
    ExpectMarks(got, marks, marks, inStep);
}

}  // namespace test
