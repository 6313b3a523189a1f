#pragma once
// The video decoder: FFmpeg decoding with threads, frames converted by swscale to RGB32 (rows
// top-down unless the connection asks for bottom-up) or I420, times from the source. A frame of
// another size goes out with its new type attached (and larger buffers when needed); frames that
// end before the segment's start (decoded after a seek to reach the target) are not delivered.

#include <string>

#include "externals/lav/c_lav_decoder_filter.h"

class CLavVideoDecoder final : public CLavDecoderFilter {
public:
    explicit CLavVideoDecoder(IUnknown* outer);
    ~CLavVideoDecoder() override;
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out);

    // RGB32 (VIDEOINFOHEADER2 or VIDEOINFOHEADER) or I420 of the picture's size.
    HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;
    // RGB32 in VIDEOINFOHEADER2, RGB32 in VIDEOINFOHEADER, I420 in VIDEOINFOHEADER.
    HRESULT GetMediaType(int position, CMediaType* mt) override;

    // What an output type describes; false for one the decoder cannot make.
    struct Picture {
        int width = 0;
        int height = 0;
        bool rgb = true;
        bool topDown = true;
        bool info2 = true;
    };
    static bool ParseOutput(const AM_MEDIA_TYPE& mt, Picture* picture);

protected:
    bool Takes(const AVCodecParameters& params) override;
    // A picture larger than the graph takes.
    std::string Refusal(const AVCodecParameters& params) override;
    HRESULT OnInputType(const CMediaType& mt, const AVCodecParameters& params) override;
    HRESULT OnOutputType(const CMediaType& mt) override;
    HRESULT DeliverFrame(AVFrame* frame) override;
    void ResetStream() override;
    void ReleaseStream() override;

private:
    CMediaType MakeOutputType(const Picture& picture) const;
    // A frame of another size: the new type for the next sample, or false to scale to the old.
    bool ChangeSize(const AVFrame& frame, CMediaType* type);
    // Converts the frame into out, the output picture's layout; a failure, with its reason, when
    // swscale cannot.
    HRESULT Convert(const AVFrame& frame, BYTE* out, std::string* error);

    // The receive lock guards the stream's state.
    Picture out_;
    struct ScalerKey {
        int width = 0;
        int height = 0;
        int format = -1;
        int outWidth = 0;
        int outHeight = 0;
        bool rgb = true;
        int space = 0;
        bool full = false;
        bool operator==(const ScalerKey&) const = default;
    };
    SwsContextPtr scaler_;
    ScalerKey scalerKey_;
    AvFramePtr picture_;            // what swscale writes, kept from frame to frame
    REFERENCE_TIME frameTime_ = 0;  // the time of one frame, from the input type
    REFERENCE_TIME nextStart_ = AV_NOPTS_VALUE;
    bool discontinuity_ = true;
};
