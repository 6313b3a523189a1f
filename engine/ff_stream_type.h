#pragma once
// The enumerations of the media records. Their numbers are stored in archives and messages.

enum FfStreamType : int {
    FfStreamTypeUnknown = 0,
    FfStreamTypeVideo = 1,
    FfStreamTypeAudio = 2,
    FfStreamTypeSubtitle = 3,
    FfStreamTypeAttachment = 4,
    FfStreamTypeData = 5,
};

// How mode_value of a video or audio record is read.
enum RateMode : int {
    RateModeConstantBitRate = 0,   // mode_value is the bit rate
    RateModeQuality = 1,           // variable bit rate by quality
    RateModeCompressionLevel = 2,  // audio
    RateModeAverageBitRate = 3,    // audio
};
