/*
 * Turns file, video stream and audio stream records into Boost text archives and back. The public
 * functions choose the record type, SaveText and LoadText run the archive over a string stream,
 * and the serialize overloads list the fields for both directions. The order of those lists is the
 * stored format, so reordering them breaks texts already saved. Archive failures come back as
 * false instead of exceptions.
 */
#include "engine/ff_record_archive.h"

#include "engine/bounded_text_input_archive.h"

#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/tracking.hpp>
#include <boost/serialization/utility.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/version.hpp>

#include <exception>
#include <sstream>

// Stored archives carry these numbers; raise one when a record gains fields and keep reading the
// older forms.
BOOST_CLASS_VERSION(FfFile, 1)
BOOST_CLASS_VERSION(FfStream, 1)
BOOST_CLASS_VERSION(FfStreamVideo, 2)
BOOST_CLASS_VERSION(FfStreamAudio, 1)
BOOST_CLASS_TRACKING(FfFile, boost::serialization::track_never)
BOOST_CLASS_TRACKING(FfStream, boost::serialization::track_never)
BOOST_CLASS_TRACKING(FfStreamVideo, boost::serialization::track_never)
BOOST_CLASS_TRACKING(FfStreamAudio, boost::serialization::track_never)

namespace {

// Passes the fields through the archive in the order given: saving and loading share one list.
template <class Archive, class... Field>
void Fields(Archive& ar, Field&... fields) {
    (ar & ... & fields);
}

}  // namespace

namespace boost::serialization {

template <class Archive>
void serialize(Archive& ar, FfFile& file, const unsigned int /*version*/) {
    Fields(ar, file.extension, file.format_name, file.format_long_name, file.stream_count,
           file.duration, file.bit_rate, file.tags);
}

// Runs as the base part of both the video and the audio record, so a change here alters the stored
// form of both.
template <class Archive>
void serialize(Archive& ar, FfStream& stream, const unsigned int /*version*/) {
    Fields(ar, stream.type, stream.disposition, stream.codec_name, stream.codec_long_name,
           stream.tags);
}

template <class Archive>
void serialize(Archive& ar, FfStreamVideo& video, const unsigned int version) {
    // The base fields come first in the text and carry FfStream's own version, apart from the
    // video record's.
    Fields(ar, base_object<FfStream>(video));
    Fields(ar, video.profile, video.duration, video.width, video.height, video.frame_rate_num,
           video.frame_rate_den, video.pix_fmt, video.mode, video.mode_value, video.gop_size,
           video.b_frames);
    // Saving passes the current class version, 2, and so writes these three fields; a version 1
    // text ends before them. Zeroing them then keeps a reused record from holding an earlier
    // picture's values.
    if (version >= 2) {
        Fields(ar, video.zoom, video.aspect_ratio_num, video.aspect_ratio_den);
    } else {
        video.zoom = 0;
        video.aspect_ratio_num = 0;
        video.aspect_ratio_den = 0;
    }
}

template <class Archive>
void serialize(Archive& ar, FfStreamAudio& audio, const unsigned int /*version*/) {
    Fields(ar, base_object<FfStream>(audio));
    Fields(ar, audio.profile, audio.duration, audio.sample_rate, audio.channels,
           audio.channel_layout, audio.sample_fmt, audio.mode, audio.mode_value);
}

}  // namespace boost::serialization

namespace {

template <class Record>
bool SaveText(const Record& record, std::string& text) {
    // Cleared first, so a failed save leaves an empty text, which LoadText refuses.
    text.clear();
    try {
        std::ostringstream stream;
        {
            boost::archive::text_oarchive archive(stream);
            archive << record;
        }  // the archive is complete once it is closed
        text = stream.str();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

template <class Record>
bool LoadText(const std::string& text, Record& record) {
    if (text.empty()) return false;
    try {
        std::istringstream stream(text);
        BoundedTextInputArchive archive(stream, text.size());
        // Fields are filled as they are read: when a text breaks off midway, the record keeps
        // those already loaded, so callers must discard it on false.
        archive >> record;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

bool SaveFfFileText(const FfFile& file, std::string& text) { return SaveText(file, text); }
bool SaveFfStreamVideoText(const FfStreamVideo& video, std::string& text) {
    return SaveText(video, text);
}
bool SaveFfStreamAudioText(const FfStreamAudio& audio, std::string& text) {
    return SaveText(audio, text);
}
// A text must be loaded by the function for the record type that saved it, as the field lists
// differ.
bool LoadFfFileText(const std::string& text, FfFile& file) { return LoadText(text, file); }
bool LoadFfStreamVideoText(const std::string& text, FfStreamVideo& video) {
    return LoadText(text, video);
}
bool LoadFfStreamAudioText(const std::string& text, FfStreamAudio& audio) {
    return LoadText(text, audio);
}
