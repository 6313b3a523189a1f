/*
 * Takes 32-bit RGB samples, keeps a top-down copy of the latest picture and paints it when asked.
 * Samples reach ShowFrame, which fills back_ without the mutex, swaps it with front_ under it and
 * invalidates the window; RepaintVideo and GetCurrentImage then read front_. Two formats are kept:
 * format_ describes the samples now arriving, shown_ the pixels in front_, and they can differ
 * until the next sample is copied. mutex_ guards both, along with front_ and the position, aspect
 * and border settings.
 */
#include "platform/graph_runtime/c_video_renderer.h"

#include <algorithm>
#include <cstring>

#include "platform/display/win_gdi.h"
#include "platform/display/win_window_display.h"
#include "platform/graph/com_runtime.h"
#include "platform/graph/video_picture.h"

namespace {

// The largest rectangle of the picture's shape (x:y) centred in area.
RECT LetterBox(const RECT& area, LONG x, LONG y) {
    LONG width = area.right - area.left;
    LONG height = area.bottom - area.top;
    // Also keeps the divisions below from dividing by zero.
    if (x <= 0 || y <= 0 || width <= 0 || height <= 0) {
        return area;
    }
    // Tries the full width first, then the full height if that is too tall. For 16:9, an 800x600
    // area gives 800x450 with 75 rows above; an 800x300 area would need 450 rows, so it gives
    // 533x300 with 133 columns to the left.
    LONG fitWidth = width;
    LONG fitHeight = static_cast<LONG>(static_cast<long long>(width) * y / x);
    if (fitHeight > height) {
        fitHeight = height;
        fitWidth = static_cast<LONG>(static_cast<long long>(height) * x / y);
    }
    RECT r;
    r.left = area.left + (width - fitWidth) / 2;
    r.top = area.top + (height - fitHeight) / 2;
    r.right = r.left + fitWidth;
    r.bottom = r.top + fitHeight;
    return r;
}

// Copies rows of stride bytes, the last row of from first.
void CopyRowsFlipped(BYTE* to, const BYTE* from, std::size_t stride, LONG rows) {
    // Serves both ways: bottom-up samples into the top-down buffer, and that buffer back into a
    // bottom-up image. The two blocks must not overlap.
    for (LONG row = 0; row < rows; ++row) {
        std::memcpy(to + stride * static_cast<std::size_t>(row),
                    from + stride * static_cast<std::size_t>(rows - 1 - row), stride);
    }
}

void Fill(HDC dc, const RECT& r, HBRUSH brush) {
    if (!IsRectEmpty(&r)) {
        FillRect(dc, &r, brush);
    }
}

}  // namespace

CVideoRenderer::CVideoRenderer(const wchar_t* name, IUnknown* outer)
    : CBaseRenderer(name, outer, CLSID_VideoMixingRenderer9) {}

CVideoRenderer::~CVideoRenderer() = default;

HRESULT CVideoRenderer::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
    return CreateObject(outer, iid, out,
                        [outer] { return new CVideoRenderer(L"Video Renderer", outer); });
}

HRESULT CVideoRenderer::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (iid == IID_IVMRFilterConfig9) {
        return GetInterface(static_cast<IVMRFilterConfig9*>(this), out);
    }
    if (iid == IID_IVMRWindowlessControl9) {
        return GetInterface(static_cast<IVMRWindowlessControl9*>(this), out);
    }
    if (iid == IID_IBasicVideo) {
        return GetInterface(static_cast<IBasicVideo*>(this), out);
    }
    return CBaseRenderer::NonDelegatingQueryInterface(iid, out);
}

// Writes to format only on success, so a refused type leaves the caller's value as it was.
bool CVideoRenderer::ParseFormat(const AM_MEDIA_TYPE& mt, Format* format) {
    if (mt.majortype != MEDIATYPE_Video || mt.subtype != MEDIASUBTYPE_RGB32) {
        return false;
    }
    const BITMAPINFOHEADER* header = PictureHeaderOf(mt);
    if (!header || header->biBitCount != 32 || header->biCompression != BI_RGB ||
        !PictureSizeOk(*header)) {
        return false;
    }
    Format f;
    if (mt.formattype == FORMAT_VideoInfo2) {
        const auto* info = reinterpret_cast<const VIDEOINFOHEADER2*>(mt.pbFormat);
        // Capped while still unsigned, so that a huge value cannot turn negative as a LONG and the
        // products in RepaintVideo stay within 64 bits.
        f.aspectX = static_cast<LONG>(
            std::min<DWORD>(info->dwPictAspectRatioX, kLargestPictureSide * 16));
        f.aspectY = static_cast<LONG>(
            std::min<DWORD>(info->dwPictAspectRatioY, kLargestPictureSide * 16));
    }
    f.width = header->biWidth;
    // A negative height marks rows stored top first: -1080 becomes topDown with a height of 1080.
    f.topDown = header->biHeight < 0;
    f.height = f.topDown ? -header->biHeight : header->biHeight;
    // Without a usable ratio the pixels count as square: 640x480 gets the shape 640:480.
    if (f.aspectX <= 0 || f.aspectY <= 0) {
        f.aspectX = f.width;
        f.aspectY = f.height;
    }
    *format = f;
    return true;
}

HRESULT CVideoRenderer::CheckMediaType(const CMediaType* mt) {
    Format format;
    return mt && ParseFormat(*mt, &format) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CVideoRenderer::SetMediaType(const CMediaType* mt) {
    Format format;
    if (!ParseFormat(*mt, &format)) {
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    std::lock_guard lock(mutex_);
    format_ = format;
    connected_ = true;
    return S_OK;
}

HRESULT CVideoRenderer::BreakConnect() {
    std::lock_guard lock(mutex_);
    // front_ and shown_ are left alone, so the last picture can still be repainted after the
    // disconnection.
    connected_ = false;
    return S_OK;
}

void CVideoRenderer::ShowFrame(IMediaSample* sample) {
    AM_MEDIA_TYPE* changed = nullptr;
    // A sample carries a type only when the format changes from it on. The type returned belongs
    // to this method, which frees it below.
    if (sample->GetMediaType(&changed) == S_OK && changed) {
        Format format;
        if (ParseFormat(*changed, &format)) {
            CMediaType type(*changed);
            // The qualified name calls the base pin's version directly, past any override; format_
            // is replaced below, once its size has been compared.
            InputPin()->CBasePin::SetMediaType(&type);
            bool resized = false;
            {
                std::lock_guard lock(mutex_);
                resized = format.width != format_.width || format.height != format_.height;
                format_ = format;
            }
            // Sent after the mutex is released. A change of aspect ratio or row order alone sends
            // no event. The width is in the low word and the height in the high one: 1920x1080
            // gives 0x04380780.
            if (resized) {
                NotifyEvent(
                    EC_VIDEO_SIZE_CHANGED,
                    MAKELONG(static_cast<WORD>(format.width), static_cast<WORD>(format.height)), 0);
            }
        }
        DeleteMediaType(changed);
    }
    // A local copy lets the pixels be copied without holding the mutex.
    Format format;
    {
        std::lock_guard lock(mutex_);
        format = format_;
    }
    BYTE* data = nullptr;
    // Four bytes a pixel, with no padding: 1920x1080 has a stride of 7680 and a size of 8,294,400
    // bytes.
    const std::size_t stride = static_cast<std::size_t>(format.width) * 4;
    const std::size_t size = stride * static_cast<std::size_t>(format.height);
    // A sample shorter than its format says is dropped, never read past its end.
    if (size == 0 || FAILED(sample->GetPointer(&data)) || !data ||
        sample->GetActualDataLength() < 0 ||
        static_cast<std::size_t>(sample->GetActualDataLength()) < size ||
        static_cast<std::size_t>(sample->GetSize()) < size) {
        return;
    }
    // back_ is used without the mutex, so calls to ShowFrame must not overlap. After a swap it
    // holds the former front buffer, whose memory is used again.
    back_.resize(size);
    if (format.topDown) {
        std::memcpy(back_.data(), data, size);
    } else {
        CopyRowsFlipped(back_.data(), data, stride, format.height);
    }
    {
        // The pixels and their format change together, so a painter never reads front_ with
        // another picture's size.
        std::lock_guard lock(mutex_);
        front_.swap(back_);
        shown_ = format;
    }
    HWND window = window_;
    // One invalidation stands for all frames that arrive before the next RepaintVideo clears the
    // flag. With no window the flag is not set, so the first frame after a window is given still
    // invalidates it.
    if (window && !repaintPosted_.exchange(true)) {
        InvalidateRect(window, nullptr, FALSE);
    }
}

void CVideoRenderer::OnReceiveFirstSample(IMediaSample* sample) { ShowFrame(sample); }

HRESULT CVideoRenderer::DoRenderSample(IMediaSample* sample) {
    ShowFrame(sample);
    return S_OK;
}

// Zero is accepted as well as one; GetNumberOfStreams reports one either way.
HRESULT CVideoRenderer::SetNumberOfStreams(DWORD count) { return count <= 1 ? S_OK : E_NOTIMPL; }

HRESULT CVideoRenderer::GetNumberOfStreams(DWORD* count) {
    if (!count) {
        return E_POINTER;
    }
    *count = 1;
    return S_OK;
}

HRESULT CVideoRenderer::SetRenderingMode(DWORD mode) {
    return mode == VMR9Mode_Windowless ? S_OK : E_NOTIMPL;
}

HRESULT CVideoRenderer::GetRenderingMode(DWORD* mode) {
    if (!mode) {
        return E_POINTER;
    }
    *mode = VMR9Mode_Windowless;
    return S_OK;
}

HRESULT CVideoRenderer::GetNativeVideoSize(LONG* width, LONG* height, LONG* arWidth,
                                           LONG* arHeight) {
    // Describes the format of the samples arriving, which may be ahead of the picture on screen.
    // Each pointer may be null.
    std::lock_guard lock(mutex_);
    if (!connected_) {
        return VFW_E_NOT_CONNECTED;
    }
    if (width) {
        *width = format_.width;
    }
    if (height) {
        *height = format_.height;
    }
    if (arWidth) {
        *arWidth = format_.aspectX;
    }
    if (arHeight) {
        *arHeight = format_.aspectY;
    }
    return S_OK;
}

HRESULT CVideoRenderer::SetVideoPosition(const RECT* source, const RECT* destination) {
    std::lock_guard lock(mutex_);
    // An empty source stands for the whole picture, while a null destination keeps the earlier
    // one. Nothing is repainted here.
    source_ = source ? *source : RECT{};
    if (destination) {
        destination_ = *destination;
    }
    return S_OK;
}

HRESULT CVideoRenderer::GetVideoPosition(RECT* source, RECT* destination) {
    std::lock_guard lock(mutex_);
    if (source) {
        *source = IsRectEmpty(&source_) ? RECT{0, 0, format_.width, format_.height} : source_;
    }
    if (destination) {
        *destination = destination_;
    }
    return S_OK;
}

HRESULT CVideoRenderer::GetAspectRatioMode(DWORD* mode) {
    if (!mode) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *mode = aspectMode_;
    return S_OK;
}

HRESULT CVideoRenderer::SetAspectRatioMode(DWORD mode) {
    if (mode != VMR9ARMode_None && mode != VMR9ARMode_LetterBox) {
        return E_INVALIDARG;
    }
    std::lock_guard lock(mutex_);
    aspectMode_ = mode;
    return S_OK;
}

// Null is accepted and ends the invalidations; RepaintVideo still paints into the DC it is given.
HRESULT CVideoRenderer::SetVideoClippingWindow(HWND window) {
    if (window && !IsWindow(window)) {
        return E_INVALIDARG;
    }
    window_ = window;
    return S_OK;
}

HRESULT CVideoRenderer::RepaintVideo(HWND window, HDC dc) {
    if (!dc) {
        return E_POINTER;
    }
    // Cleared before front_ is read: a frame that arrives during the painting then asks for
    // another repaint. Cleared afterwards, it could wipe out that request and leave the frame
    // unseen.
    repaintPosted_ = false;
    std::lock_guard lock(mutex_);
    RECT area = destination_;
    // Until a destination is set, the picture takes the window's whole client area.
    if (IsRectEmpty(&area) && window) {
        GetClientRect(window, &area);
    }
    HBRUSH border = CreateSolidBrush(border_);
    if (front_.empty()) {
        Fill(dc, area, border);
        DeleteObject(border);
        return S_OK;
    }
    RECT source = source_;
    // The source may have been set for a larger picture than the one shown; the whole picture is
    // used then, so that no pixels outside front_ are asked for.
    if (IsRectEmpty(&source) || source.right > shown_.width || source.bottom > shown_.height ||
        source.left < 0 || source.top < 0) {
        source = RECT{0, 0, shown_.width, shown_.height};
    }
    // Without letterboxing the picture is stretched over the whole area.
    RECT picture = area;
    if (aspectMode_ == VMR9ARMode_LetterBox) {
        // The shown part keeps the picture's shape: its pixels are aspectX/width wide.
        long long x = static_cast<long long>(source.right - source.left) * shown_.aspectX *
                      shown_.height;
        long long y = static_cast<long long>(source.bottom - source.top) * shown_.aspectY *
                      shown_.width;
        // For a whole 720x576 picture shown at 16:9, x is 720*16*576 = 6,635,520 and y is
        // 576*9*720 = 3,732,480, which is 16:9 again; its left half would give 8:9. Halving both
        // keeps the ratio, but for rounding, until they fit a LONG.
        while (x > 0x7FFFFFFF || y > 0x7FFFFFFF) {
            x /= 2;
            y /= 2;
        }
        picture = LetterBox(area, static_cast<LONG>(x), static_cast<LONG>(y));
        // The bands above and below span the full width and the side ones just the picture's rows,
        // so none overlaps another or the picture.
        Fill(dc, RECT{area.left, area.top, area.right, picture.top}, border);
        Fill(dc, RECT{area.left, picture.bottom, area.right, area.bottom}, border);
        Fill(dc, RECT{area.left, picture.top, picture.left, picture.bottom}, border);
        Fill(dc, RECT{picture.right, picture.top, area.right, picture.bottom}, border);
    }
    DeleteObject(border);
    if (IsRectEmpty(&picture)) {
        return S_OK;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = shown_.width;
    // Negative because front_ holds its top row first.
    info.bmiHeader.biHeight = -shown_.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(dc, picture.left, picture.top, picture.right - picture.left,
                  picture.bottom - picture.top, source.left, source.top, source.right - source.left,
                  source.bottom - source.top, front_.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    return S_OK;
}

// Returns a header followed by the pixels in one block, which the caller frees with CoTaskMemFree.
// On failure past the null check, the caller's pointer is null.
HRESULT CVideoRenderer::GetCurrentImage(BYTE** dib) {
    if (!dib) {
        return E_POINTER;
    }
    *dib = nullptr;
    std::lock_guard lock(mutex_);
    if (front_.empty()) {
        return E_FAIL;
    }
    const std::size_t stride = static_cast<std::size_t>(shown_.width) * 4;
    // For 1920x1080 this is 40 + 8,294,400 bytes.
    auto* out = static_cast<BYTE*>(CoTaskMemAlloc(sizeof(BITMAPINFOHEADER) + front_.size()));
    if (!out) {
        return E_OUTOFMEMORY;
    }
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = shown_.width;
    // Positive, so the rows must follow bottom first, hence the flipped copy below.
    header.biHeight = shown_.height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(front_.size());
    std::memcpy(out, &header, sizeof header);
    CopyRowsFlipped(out + sizeof header, front_.data(), stride, shown_.height);
    *dib = out;
    return S_OK;
}

HRESULT CVideoRenderer::SetBorderColor(COLORREF color) {
    std::lock_guard lock(mutex_);
    // Seen from the next RepaintVideo on; no repaint is asked for.
    border_ = color;
    return S_OK;
}

HRESULT CVideoRenderer::GetBorderColor(COLORREF* color) {
    if (!color) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *color = border_;
    return S_OK;
}

HRESULT CVideoRenderer::get_VideoWidth(long* width) { return GetVideoSize(width, nullptr); }

HRESULT CVideoRenderer::get_VideoHeight(long* height) { return GetVideoSize(nullptr, height); }

HRESULT CVideoRenderer::GetVideoSize(long* width, long* height) {
    // One of the two may be null, which the single-value getters above rely on.
    if (!width && !height) {
        return E_POINTER;
    }
    LONG w = 0;
    LONG h = 0;
    // Takes mutex_ itself, so it is called without the lock.
    HRESULT hr = GetNativeVideoSize(&w, &h, nullptr, nullptr);
    if (FAILED(hr)) {
        return hr;
    }
    if (width) {
        *width = w;
    }
    if (height) {
        *height = h;
    }
    return S_OK;
}
