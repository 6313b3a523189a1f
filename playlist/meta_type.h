#pragma once

#include <cstdint>

// Codes of item fields, list columns and name-pattern tags. 0 to 13 are tag fields, 1001 to 1026
// technical fields. A code read from a file that is not listed here is kept like any other.
enum class MetaType : std::int32_t {
    Title = 0,
    Artist = 1,  // never held: reading it falls back to the track artist, album artist, composer
    AlbumArtist = 2,
    Album = 3,
    TrackArtist = 4,
    Code5 = 5,
    Composer = 6,
    Genre = 7,
    TrackNumber = 8,
    TotalTracks = 9,
    DiscNumber = 10,
    TotalDiscs = 11,
    Date = 12,
    ProviderTag6 = 13,
    Channels = 1001,
    BitsPerSample = 1002,
    SampleRate = 1003,
    Codec = 1004,
    Encoding = 1005,
    TagType = 1006,
    EncodedBy = 1007,
    Encoder = 1008,
    LengthHhmmss = 1009,
    LengthHhmmssxxx = 1010,
    LengthSeconds = 1011,
    LengthSecondsFloat = 1012,
    LengthSamples = 1013,
    Filename = 1014,
    FilenameExt = 1015,
    FilePath = 1016,
    ItemPath = 1017,
    Subsong = 1018,
    FileSizeBytes = 1019,
    FileSizeNatural = 1020,
    Bitrate = 1021,
    BitrateFloat = 1022,
    CreationTimeRaw = 1023,
    WhenCreated = 1024,
    WhenCreatedDate = 1025,
    WhenCreatedTime = 1026,
};

// False for the fields that are rebuilt from another one when an item is read back (and for the
// provider-only 13 and 1013, which are simply lost): those are never written to a file.
bool IsStoredMetaType(MetaType code);
