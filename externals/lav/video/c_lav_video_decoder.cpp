/*
 * Turns decoded video frames into RGB32 or I420 samples for the filter downstream. The agreed
 * output type is parsed into out_, which then governs buffer sizes, conversion and the layout of
 * the copied bytes. For each frame, DeliverFrame settles the times, tries to renegotiate if the
 * size differs, gets a buffer, has Convert fill it and passes it on. Convert scales through a
 * cached swscale context into an intermediate picture, then copies that tightly packed into the
 * sample. ParseOutput and MakeOutputType are counterparts and must agree on the formats they
 * handle.
 */
#include "externals/lav/video/c_lav_video_decoder.h"

#include <algorithm>

#include "externals/lav/lav_media_types.h"
#include "platform/graph/c_mem_allocator.h"
#include "platform/graph/c_transform_input_pin.h"
#include "platform/graph/c_transform_output_pin.h"
#include "platform/graph/video_picture.h"

namespace {

constexpr long kBuffers = 4;
// Used when the input type states no frame time: 400,000 units of 100 ns, or 40 ms a frame.
constexpr REFERENCE_TIME kDefaultFrameTime = UNITS / 25;
constexpr DWORD kFourCcI420 = 0x30323449;
// The widest vector block swscale writes (AVX-512).
constexpr int kPictureAlign = 64;

// Width is widened before multiplying so the product cannot overflow an int.
bool PictureTooLarge(int width, int height) {
    return width > kLargestPictureSide || height > kLargestPictureSide ||
           static_cast<long long>(width) * height > kMostPicturePixels;
}

std::string PictureSizeText(int width, int height) {
    return "a picture of " + std::to_string(width) + "x" + std::to_string(height) +
           " pixels is larger than the preview shows (at most " +
           std::to_string(kMostPicturePixels) + " pixels, as 7680x4320)";
}

// Bytes of a picture without line padding. I420 chroma sides round up, so 5x3 takes 15 + 2 * 3 * 2
// = 27 bytes, and the same size in RGB32 takes 60. Convert's plane offsets rely on this same
// rounding.
std::size_t ImageSize(const CLavVideoDecoder::Picture& p) {
    std::size_t w = static_cast<std::size_t>(p.width);
    std::size_t h = static_cast<std::size_t>(p.height);
    return p.rgb ? w * h * 4 : w * h + 2 * ((w + 1) / 2) * ((h + 1) / 2);
}

}  // namespace

CLavVideoDecoder::CLavVideoDecoder(IUnknown* outer)
    : CLavDecoderFilter(L"LAV Video Decoder", outer, CLSID_LAVVideo, MEDIATYPE_Video) {}

CLavVideoDecoder::~CLavVideoDecoder() = default;

HRESULT CLavVideoDecoder::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
    return CreateObject(outer, iid, out, [outer] { return new CLavVideoDecoder(outer); });
}

// Writes to picture only on success, so a refused type leaves the caller's value, such as out_, as
// it was.
bool CLavVideoDecoder::ParseOutput(const AM_MEDIA_TYPE& mt, Picture* picture) {
    const BITMAPINFOHEADER* header = mt.majortype == MEDIATYPE_Video ? PictureHeaderOf(mt)
                                                                     : nullptr;
    if (!header || !PictureSizeOk(*header)) {
        return false;
    }
    Picture p;
    p.info2 = mt.formattype == FORMAT_VideoInfo2;
    if (mt.subtype == MEDIASUBTYPE_RGB32 && header->biCompression == BI_RGB &&
        header->biBitCount == 32) {
        p.rgb = true;
    } else if (mt.subtype == MEDIASUBTYPE_I420 && header->biCompression == kFourCcI420) {
        p.rgb = false;
    } else {
        return false;
    }
    p.width = header->biWidth;
    // A negative height marks RGB rows stored from the top down; I420 is top-down whatever the
    // sign.
    p.topDown = header->biHeight < 0 || !p.rgb;
    p.height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    *picture = p;
    return true;
}

CMediaType CLavVideoDecoder::MakeOutputType(const Picture& picture) const {
    CMediaType mt(&MEDIATYPE_Video);
    mt.subtype = picture.rgb ? MEDIASUBTYPE_RGB32 : MEDIASUBTYPE_I420;
    mt.bFixedSizeSamples = TRUE;
    mt.bTemporalCompression = FALSE;
    mt.lSampleSize = static_cast<ULONG>(ImageSize(picture));
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = picture.width;
    // Only top-down RGB gets the negative height, which ParseOutput reads back as topDown.
    header.biHeight = picture.rgb && picture.topDown ? -picture.height : picture.height;
    header.biPlanes = 1;
    // I420 averages 12 bits a pixel: 8 of luma, plus two 8-bit chroma samples shared by four
    // pixels.
    header.biBitCount = picture.rgb ? 32 : 12;
    header.biCompression = picture.rgb ? BI_RGB : kFourCcI420;
    header.biSizeImage = mt.lSampleSize;
    const RECT area{0, 0, picture.width, picture.height};
    if (picture.info2) {
        VIDEOINFOHEADER2 info{};
        info.rcSource = area;
        info.rcTarget = area;
        info.AvgTimePerFrame = frameTime_;
        // Only the VideoInfo2 header has room for an aspect ratio; square pixels are assumed while
        // there are no stream parameters.
        PictureAspect(picture.width, picture.height,
                      Params() ? Params()->sample_aspect_ratio : AVRational{1, 1},
                      &info.dwPictAspectRatioX, &info.dwPictAspectRatioY);
        info.bmiHeader = header;
        mt.formattype = FORMAT_VideoInfo2;
        mt.SetFormat(reinterpret_cast<const BYTE*>(&info), sizeof info);
    } else {
        VIDEOINFOHEADER info{};
        info.rcSource = area;
        info.rcTarget = area;
        info.AvgTimePerFrame = frameTime_;
        info.bmiHeader = header;
        mt.formattype = FORMAT_VideoInfo;
        mt.SetFormat(reinterpret_cast<const BYTE*>(&info), sizeof info);
    }
    return mt;
}

// Offers three types at the stream's own size: RGB32 with VideoInfo2, RGB32 with VideoInfo, then
// I420 with VideoInfo.
HRESULT CLavVideoDecoder::GetMediaType(int position, CMediaType* mt) {
    if (position < 0) {
        return E_INVALIDARG;
    }
    if (!Params() || !InputPin()->IsConnected()) {
        return E_UNEXPECTED;
    }
    if (position > 2) {
        return VFW_S_NO_MORE_ITEMS;
    }
    Picture picture;
    picture.width = Params()->width;
    picture.height = Params()->height;
    picture.rgb = position < 2;
    picture.info2 = position == 0;
    *mt = MakeOutputType(picture);
    return S_OK;
}

bool CLavVideoDecoder::Takes(const AVCodecParameters& params) {
    return params.width > 0 && params.height > 0;
}

std::string CLavVideoDecoder::Refusal(const AVCodecParameters& params) {
    return PictureTooLarge(params.width, params.height)
               ? PictureSizeText(params.width, params.height)
               : "";
}

// The two sizes are not compared, because Convert can scale from one to the other.
HRESULT CLavVideoDecoder::CheckTransform(const CMediaType* in, const CMediaType* out) {
    Picture picture;
    if (!in || !out || CheckInputType(in) != S_OK || !ParseOutput(*out, &picture)) {
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    return S_OK;
}

HRESULT CLavVideoDecoder::OnInputType(const CMediaType& mt, const AVCodecParameters&) {
    // Reset first, so a new input type without a usable average does not inherit the previous
    // one's frame time.
    frameTime_ = kDefaultFrameTime;
    if (mt.formattype == FORMAT_VideoInfo2) {
        REFERENCE_TIME average =
            reinterpret_cast<const VIDEOINFOHEADER2*>(mt.pbFormat)->AvgTimePerFrame;
        if (average > 0) {
            frameTime_ = average;
        }
    }
    return S_OK;
}

HRESULT CLavVideoDecoder::OnOutputType(const CMediaType& mt) {
    return ParseOutput(mt, &out_) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CLavVideoDecoder::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) {
    return RequestBuffers(allocator, props, kBuffers, static_cast<long>(ImageSize(out_)));
}

// Forgets the running time, so the next frame without a timestamp does not continue from before
// the reset, and marks the next sample delivered as a discontinuity.
void CLavVideoDecoder::ResetStream() {
    nextStart_ = AV_NOPTS_VALUE;
    discontinuity_ = true;
}

void CLavVideoDecoder::ReleaseStream() {
    scaler_.reset();
    picture_.reset();
}

// Starts from out_, so only the size changes and the pixel format, row order and header kind stay.
// Downstream is asked before the allocator is renewed, and the type is set last, when buffers of
// the new size exist. If downstream refuses, frames are scaled to the size already agreed.
bool CLavVideoDecoder::ChangeSize(const AVFrame& frame, CMediaType* type) {
    Picture picture = out_;
    picture.width = frame.width;
    picture.height = frame.height;
    *type = MakeOutputType(picture);
    IPin* downstream = OutputPin()->GetConnected();
    if (!downstream || downstream->QueryAccept(type) != S_OK) {
        return false;
    }
    if (FAILED(OutputPin()->RenewAllocator(static_cast<long>(ImageSize(picture))))) {
        return false;
    }
    return SUCCEEDED(OutputPin()->SetMediaType(type));
}

HRESULT CLavVideoDecoder::DeliverFrame(AVFrame* frame) {
    if (frame->width <= 0 || frame->height <= 0) {
        return S_OK;
    }
    if (PictureTooLarge(frame->width, frame->height)) {
        return StreamError(VFW_E_UNSUPPORTED_STREAM, PictureSizeText(frame->width, frame->height));
    }
    // The decoder's timestamp comes first, then the end of the previous frame, then 0. After a
    // frame of 0 to 400,000, one without a timestamp starts at 400,000.
    REFERENCE_TIME start = frame->best_effort_timestamp;
    if (start == AV_NOPTS_VALUE) {
        start = nextStart_;
    }
    REFERENCE_TIME duration = frame->pkt_duration > 0 ? frame->pkt_duration : frameTime_;
    if (start == AV_NOPTS_VALUE) {
        start = 0;
    }
    REFERENCE_TIME stop = start + duration;
    // Updated before the early return below, so skipped frames still move the time on for a
    // following frame without a timestamp.
    nextStart_ = stop;
    if (stop <= 0) {
        // Decoded only to reach the segment's start.
        return S_OK;
    }
    CMediaType changed;
    bool attach = false;
    if (frame->width != out_.width || frame->height != out_.height) {
        attach = ChangeSize(*frame, &changed);
    }
    IMediaSample* out = nullptr;
    HRESULT hr = OutputPin()->GetDeliveryBuffer(&out, &start, &stop, 0);
    if (FAILED(hr)) {
        return hr;
    }
    // Measured after the possible size change, since Convert writes by what out_ holds now.
    const std::size_t size = ImageSize(out_);
    BYTE* data = nullptr;
    // Convert does not know the buffer's length, so this check is what keeps its writes inside the
    // sample.
    if (FAILED(out->GetPointer(&data)) || static_cast<std::size_t>(out->GetSize()) < size) {
        out->Release();
        return StreamError(E_FAIL, "the buffers downstream are smaller than the picture");
    }
    std::string error;
    hr = Convert(*frame, data, &error);
    if (FAILED(hr)) {
        // Never hand on a picture that was not converted.
        out->Release();
        return StreamError(hr, error);
    }
    out->SetActualDataLength(static_cast<long>(size));
    out->SetTime(&start, &stop);
    out->SetSyncPoint(TRUE);
    out->SetDiscontinuity(discontinuity_ ? TRUE : FALSE);
    // Cleared only once a converted sample carries it; a frame dropped earlier leaves the mark for
    // the next one.
    discontinuity_ = false;
    // The type travels on the first sample of the new size, telling downstream where the change
    // takes effect.
    if (attach) {
        out->SetMediaType(&changed);
    }
    hr = OutputPin()->Deliver(out);
    out->Release();
    return hr;
}

HRESULT CLavVideoDecoder::Convert(const AVFrame& frame, BYTE* out, std::string* error) {
    // Colours as the stream says, else as usual for its size.
    ScalerKey key;
    key.width = frame.width;
    key.height = frame.height;
    key.format = frame.format;
    key.outWidth = out_.width;
    key.outHeight = out_.height;
    key.rgb = out_.rgb;
    // Without a stated matrix, a 1280x720 frame is read as BT.709 and a 720x576 one as BT.601.
    key.space = frame.colorspace != AVCOL_SPC_UNSPECIFIED ? frame.colorspace
                : frame.height >= 720                     ? SWS_CS_ITU709
                                                          : SWS_CS_ITU601;
    key.full = frame.color_range == AVCOL_RANGE_JPEG || frame.format == AV_PIX_FMT_YUVJ420P ||
               frame.format == AV_PIX_FMT_YUVJ422P || frame.format == AV_PIX_FMT_YUVJ444P;
    // The context is rebuilt only when a size, format or colour property in the key differs, so a
    // steady stream reuses one.
    if (!scaler_ || !(key == scalerKey_)) {
        scaler_.reset(sws_getContext(frame.width, frame.height,
                                     static_cast<AVPixelFormat>(frame.format), out_.width,
                                     out_.height, out_.rgb ? AV_PIX_FMT_BGRA : AV_PIX_FMT_YUV420P,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!scaler_) {
            const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(frame.format));
            *error = std::string("swscale cannot convert pictures of ") +
                     (name ? name : "an unknown format");
            return E_FAIL;
        }
        int* inverse = nullptr;
        int* table = nullptr;
        int srcRange = 0;
        int dstRange = 0;
        int brightness = 0;
        int contrast = 0;
        int saturation = 0;
        // The current settings are read first so that just the source matrix and range are
        // replaced; the destination's and the picture adjustments are put back unchanged.
        if (sws_getColorspaceDetails(scaler_.get(), &inverse, &srcRange, &table, &dstRange,
                                     &brightness, &contrast, &saturation) >= 0) {
            sws_setColorspaceDetails(scaler_.get(), sws_getCoefficients(key.space),
                                     key.full ? 1 : 0, table, dstRange, brightness, contrast,
                                     saturation);
        }
        scalerKey_ = key;
    }
    const AVPixelFormat format = out_.rgb ? AV_PIX_FMT_BGRA : AV_PIX_FMT_YUV420P;
    if (!picture_ || picture_->width != out_.width || picture_->height != out_.height ||
        picture_->format != format) {
        // swscale writes whole vector blocks past the end of each line and of the picture: it
        // gets a picture of FFmpeg's own alignment and padding, which is then copied line by line.
        picture_.reset(av_frame_alloc());
        if (!picture_) {
            *error = "out of memory";
            return E_OUTOFMEMORY;
        }
        picture_->width = out_.width;
        picture_->height = out_.height;
        picture_->format = format;
        if (int result = av_frame_get_buffer(picture_.get(), kPictureAlign); result < 0) {
            picture_.reset();
            *error = "no picture to convert into: " + AvErrorText(result);
            return E_OUTOFMEMORY;
        }
    }
    // swscale returns the number of lines it wrote, so fewer than the full height counts as a
    // failure too.
    if (int result = sws_scale(scaler_.get(), frame.data, frame.linesize, 0, frame.height,
                               picture_->data, picture_->linesize);
        result != out_.height) {
        *error = "swscale converted " +
                 (result < 0 ? AvErrorText(result) : std::to_string(result) + " lines");
        return E_FAIL;
    }
    if (out_.rgb) {
        const int stride = out_.width * 4;
        // Bottom-up rows are written from the last one backwards with a negative stride. For 4x3
        // the stride is 16, and the rows go to offsets 32, 16 and 0.
        BYTE* first = out_.topDown ? out
                                   : out + static_cast<std::size_t>(stride) * (out_.height - 1);
        av_image_copy_plane(first, out_.topDown ? stride : -stride, picture_->data[0],
                            picture_->linesize[0], stride, out_.height);
    } else {
        // The three planes lie end to end without padding: for 5x3, luma fills bytes 0 to 14, the
        // first chroma plane starts at 15 and the second at 21, ending at the 27 bytes ImageSize
        // gives.
        const std::size_t luma = static_cast<std::size_t>(out_.width) * out_.height;
        const int chromaWidth = (out_.width + 1) / 2;
        const int chromaHeight = (out_.height + 1) / 2;
        const std::size_t chroma = static_cast<std::size_t>(chromaWidth) * chromaHeight;
        av_image_copy_plane(out, out_.width, picture_->data[0], picture_->linesize[0], out_.width,
                            out_.height);
        av_image_copy_plane(out + luma, chromaWidth, picture_->data[1], picture_->linesize[1],
                            chromaWidth, chromaHeight);
        av_image_copy_plane(out + luma + chroma, chromaWidth, picture_->data[2],
                            picture_->linesize[2], chromaWidth, chromaHeight);
    }
    return S_OK;
}
