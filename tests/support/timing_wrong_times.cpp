#include "tests/support/timing_wrong_times.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>

#include "tests/support/libav_holders.h"
#include "tests/support/packet_edit.h"
#include "tests/support/pes_times.h"

namespace test {

namespace {

// The marks of the part's pictures (every part's with none) in the order they are shown.
std::vector<PictureMark> ShownPictures(const TimingTruth& truth, int part = 0) {
    std::vector<TruthPicture> pictures;
    for (const TruthPicture& p : truth.pictures) {
        if (part == 0 || p.mark.part == part) pictures.push_back(p);
    }
    std::stable_sort(pictures.begin(), pictures.end(),
                     [](const TruthPicture& a, const TruthPicture& b) { return a.time < b.time; });
    std::vector<PictureMark> marks;
    for (const TruthPicture& p : pictures) marks.push_back(p.mark);
    return marks;
}

// An MPEG-2 picture in its elementary stream: where its access unit (the sequence and group
// headers before it with it) starts, and its place in the order pictures are shown.
struct CodedPicture {
    std::size_t offset = 0;
    int shown = 0;
};

// The pictures in their coded order. A picture's place in the shown order is its group's first
// place and the temporal reference it carries within the group.
std::vector<CodedPicture> Mpeg2Pictures(const std::string& stream) {
    const auto byte = [&stream](std::size_t at) { return static_cast<unsigned char>(stream[at]); };
    std::vector<CodedPicture> pictures;
    int groupStart = 0, inGroup = 0;
    std::size_t unitStart = std::string::npos;
    bool inPicture = false;  // between a picture's header and its first slice
    for (std::size_t at = 0; at + 6 <= stream.size(); ++at) {
        if (byte(at) != 0 || byte(at + 1) != 0 || byte(at + 2) != 1) continue;
        const unsigned char code = byte(at + 3);
        if (code == 0x00) {
            const int temporalReference = (byte(at + 4) << 2) | (byte(at + 5) >> 6);
            pictures.push_back({std::min(unitStart, at), groupStart + temporalReference});
            ++inGroup;
            unitStart = std::string::npos;
            inPicture = true;
        } else if (code >= 0x01 && code <= 0xAF) {
            inPicture = false;
        } else if (code == 0xB3 || code == 0xB8 || (!inPicture && (code == 0xB2 || code == 0xB5))) {
            unitStart = std::min(unitStart, at);
            if (code == 0xB8) {
                groupStart += inGroup;
                inGroup = 0;
            }
        }
    }
    return pictures;
}

// By picture header with a time in a part's clip, in the file's order: the pictures whose times
// it gives. A transport stream gives each picture a header; a program stream gives one to each of
// its packets that holds the start of a picture, and the pictures after that one in the packets
// without a time follow on from it.
std::vector<std::vector<PictureMark>> HeaderPictures(const TimingCase& c, const TimingPart& part,
                                                     const std::filesystem::path& clip,
                                                     const TimingTruth& truth) {
    const std::vector<PictureMark> shown = ShownPictures(truth, part.mark);
    const bool program = c.container == TimingContainer::Program;
    std::string stream;
    const std::vector<PesHeader> headers = ListPesHeaders(clip, /*sound=*/false,
                                                          program ? &stream : nullptr);
    const auto mismatch = [&](std::size_t found) {
        return std::runtime_error("timing source: " + std::to_string(found) +
                                  " coded pictures in part " + std::to_string(part.mark) + " for " +
                                  std::to_string(shown.size()) + " pictures");
    };
    std::vector<std::vector<PictureMark>> covered(headers.size());
    if (!program) {
        if (headers.size() != shown.size()) throw mismatch(headers.size());
        std::vector<std::int64_t> times;
        for (const PesHeader& h : headers) times.push_back(h.pts);
        std::sort(times.begin(), times.end());
        for (std::size_t i = 0; i < headers.size(); ++i) {
            const auto place = std::lower_bound(times.begin(), times.end(), headers[i].pts) -
                               times.begin();
            covered[i].push_back(shown[static_cast<std::size_t>(place)]);
        }
        return covered;
    }
    const std::vector<CodedPicture> pictures = Mpeg2Pictures(stream);
    if (pictures.size() != shown.size()) throw mismatch(pictures.size());
    for (std::size_t i = 0; i < headers.size(); ++i) {
        const std::size_t end = i + 1 < headers.size() ? headers[i + 1].streamOffset
                                                       : std::string::npos;
        for (const CodedPicture& p : pictures) {
            if (p.offset >= headers[i].streamOffset && p.offset < end && p.shown >= 0 &&
                static_cast<std::size_t>(p.shown) < shown.size()) {
                covered[i].push_back(shown[static_cast<std::size_t>(p.shown)]);
            }
        }
    }
    return covered;
}

// The first of a run of count items that lies at where (0 the first, 1 the last) among total.
int RunStart(double where, int total, int count) {
    return static_cast<int>(std::lround(where * std::max(0, total - count)));
}

}  // namespace

void MoveHeaderTimes(const TimingCase& c, const std::vector<std::filesystem::path>& clips,
                     const std::filesystem::path& joined, TimingTruth* truth) {
    std::vector<std::vector<PictureMark>> covered;
    for (std::size_t k = 0; k < c.parts.size() && k < clips.size(); ++k) {
        if (c.parts[k].pictures.empty()) continue;
        for (auto& pictures : HeaderPictures(c, c.parts[k], clips[k], *truth))
            covered.push_back(std::move(pictures));
    }
    for (const TimingWrongTime& wrong : c.wrongTimes) {
        const int headers = CountPesHeaders(joined, wrong.sound);
        if (!wrong.sound && headers != static_cast<int>(covered.size())) {
            throw std::runtime_error("timing source: " + std::to_string(headers) +
                                     " picture headers, its clips " +
                                     std::to_string(covered.size()));
        }
        if (headers < wrong.run)
            throw std::runtime_error("timing source: too few headers for a run of wrong times");
        const int first = RunStart(wrong.where, headers, wrong.run);
        for (int header = first; header < first + wrong.run; ++header) {
            if (!MovePesTimes(joined, wrong.sound, header, wrong.seconds))
                throw std::runtime_error("timing source: cannot move a header's time");
            if (wrong.sound) continue;
            for (const PictureMark& mark : covered[static_cast<std::size_t>(header)])
                truth->mayBeMissing.insert(mark);
        }
    }
}

void MovePacketTimes(const TimingCase& c, const std::filesystem::path& clip,
                     const std::filesystem::path& target, TimingTruth* truth) {
    // Each stream's presentation times, in the order the file gives its packets.
    struct Listed {
        bool video = false;
        bool audio = false;
        std::vector<std::int64_t> times;
        std::vector<std::int64_t> sorted;
        AVRational base{1, 1};
    };
    std::map<int, Listed> streams;
    std::string error;
    const std::filesystem::path listing = target.parent_path() /
                                          ("listing" + target.extension().string());
    const bool listed = EditPackets(
        clip, listing,
        [&streams](PacketToEdit& p) {
            Listed& s = streams[p.stream];
            s.video = p.video;
            s.audio = p.audio;
            s.base = p.packet->time_base;
            s.times.push_back(p.packet->pts);
            p.keep = false;
        },
        {}, &error);
    std::filesystem::remove(listing);
    if (!listed) throw std::runtime_error("timing source: " + error);
    int pictures = -1, sound = -1;
    double reordered = 0;  // the furthest a packet's time lies before its place in time order
    for (auto& [index, s] : streams) {
        s.sorted = s.times;
        std::sort(s.sorted.begin(), s.sorted.end());
        for (std::size_t i = 0; i < s.times.size(); ++i) {
            reordered = std::max(reordered,
                                 static_cast<double>(s.sorted[i] - s.times[i]) * av_q2d(s.base));
        }
        if (s.video && pictures < 0) pictures = index;
        if (s.audio && sound < 0) sound = index;
    }
    const std::vector<PictureMark> shown = ShownPictures(*truth);
    if (pictures >= 0 && streams[pictures].times.size() != shown.size()) {
        throw std::runtime_error(
            "timing source: " + std::to_string(streams[pictures].times.size()) +
            " picture packets for " + std::to_string(shown.size()) + " pictures");
    }

    // By stream and packet number: how far its time moves.
    std::map<int, std::map<int, double>> moves;
    double back = 0;
    for (const TimingWrongTime& wrong : c.wrongTimes) {
        const int stream = wrong.sound ? sound : pictures;
        if (stream < 0) throw std::runtime_error("timing source: no stream for a wrong time");
        const Listed& s = streams[stream];
        const int total = static_cast<int>(s.times.size());
        if (total < wrong.run)
            throw std::runtime_error("timing source: too few packets for a run of wrong times");
        const int first = RunStart(wrong.where, total, wrong.run);
        for (int number = first; number < first + wrong.run; ++number) {
            moves[stream][number] = wrong.seconds;
            if (wrong.sound) continue;
            const auto place = std::lower_bound(s.sorted.begin(), s.sorted.end(),
                                                s.times[static_cast<std::size_t>(number)]) -
                               s.sorted.begin();
            truth->mayBeMissing.insert(shown[static_cast<std::size_t>(place)]);
        }
        back = std::max(back, -wrong.seconds);
    }
    // Matroska stores presentation times alone, but FFmpeg's muxers take a packet only where its
    // decoding time comes before it and after the one before: every packet is given a decoding
    // time of the stream's times in order, put so far back that its own time, coded out of order
    // (across a hole, a whole hole later) or moved back, stays after it. MP4 stores the decoding
    // times as the frames' lengths: only a picture shown later can be written, which the case's
    // draw keeps to.
    const bool matroska = c.container == TimingContainer::Matroska;
    const double lowered = matroska ? std::ceil(back + reordered) + 1 : 0;
    const bool copied = EditPackets(
        clip, target,
        [&](PacketToEdit& p) {
            const Listed& s = streams[p.stream];
            if (matroska && p.packet->pts != AV_NOPTS_VALUE &&
                static_cast<std::size_t>(p.number) < s.sorted.size()) {
                p.packet->dts = s.sorted[static_cast<std::size_t>(p.number)] -
                                static_cast<std::int64_t>(std::ceil(lowered / av_q2d(s.base)));
            }
            const auto stream = moves.find(p.stream);
            if (stream == moves.end()) return;
            const auto move = stream->second.find(p.number);
            if (move != stream->second.end()) p.MovePts(move->second);
        },
        {}, &error);
    if (!copied) throw std::runtime_error("timing source: " + error);
}

}  // namespace test
