#pragma once

#include <cstdint>
#include <string>

// A track delivered by the provider manager. The program registers that manager only as its null
// object, so no track arrives; the shape is what item making needs.
class ProviderTrack {
public:
    // 0 on success; the text is then set.
    virtual int GetTag(int index, std::wstring& text) = 0;
    // Names of the tag formats found.
    virtual std::wstring GetTagTypeText() = 0;
    virtual double GetDurationSeconds() = 0;
    // kind 2 asks for the path the track is opened by.
    virtual std::wstring GetPath(int kind) = 0;
    virtual std::uint16_t GetChannels() = 0;
    virtual std::uint16_t GetBitsPerSample() = 0;
    virtual std::int32_t GetSampleRate() = 0;
    // 1 lossless, 2 lossy, anything else neither.
    virtual int GetEncodingType() = 0;
    // Null or empty when unknown.
    virtual const wchar_t* GetCodecName() = 0;
    // Negative when the track has none.
    virtual float GetBitrateKbps() = 0;
    virtual std::int64_t GetSampleCount() = 0;
    virtual ~ProviderTrack() = default;
};
