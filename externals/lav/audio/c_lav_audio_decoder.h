#pragma once
// The audio decoder: FFmpeg decoding, resampled by swresample to interleaved 16-bit PCM at the
// stream's rate and channel count (a stream that changes its format on the way keeps the output's).
// Times run on from sample counts and follow the source only where it jumps, which the splitter's
// clock has judged before (a wrong time put in place, a clock that started again followed on): a
// jump left is a gap, which the renderer plays as silence. Audio before the segment's start
// (decoded after a seek) is cut off.

#include <string>
#include <vector>

#include "externals/lav/c_lav_decoder_filter.h"

class CLavAudioDecoder final : public CLavDecoderFilter {
public:
    explicit CLavAudioDecoder(IUnknown* outer);
    ~CLavAudioDecoder() override;
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out);

    // 16-bit PCM at the stream's rate and channel count.
    HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;
    // Extensible PCM (with the channel mask) for more than two channels, then plain PCM.
    HRESULT GetMediaType(int position, CMediaType* mt) override;

protected:
    bool Takes(const AVCodecParameters& params) override;
    HRESULT OnInputType(const CMediaType& mt, const AVCodecParameters& params) override;
    HRESULT OnOutputType(const CMediaType&) override { return S_OK; }
    HRESULT DeliverFrame(AVFrame* frame) override;
    // What the resampler still holds goes out at the end of the stream.
    void OnDrained() override;
    void ResetStream() override;
    void ReleaseStream() override;

private:
    // The frame's time leaves the running count.
    bool Jumps(const AVFrame& frame) const;
    // Converts count samples of input (null: what the resampler still holds) and delivers them
    // from next_ on.
    HRESULT Convert(const uint8_t* const* input, int count);
    HRESULT DeliverPcm(const BYTE* data, std::size_t bytes);

    AVChannelLayout layout_{};  // of the output
    int rate_ = 0;
    int channels_ = 0;
    // The receive lock guards the stream's state.
    SwrContextPtr resampler_;
    int inFormat_ = -1;
    int inRate_ = 0;
    AVChannelLayout inLayout_{};
    std::vector<uint8_t> pcm_;
    REFERENCE_TIME next_ = AV_NOPTS_VALUE;  // the start of the next sample delivered
    bool discontinuity_ = true;
};
