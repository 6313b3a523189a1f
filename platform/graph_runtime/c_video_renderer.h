#pragma once
// The windowless video renderer (CLSID_VideoMixingRenderer9): takes RGB32 frames, keeps the
// latest and has the clipping window repaint; the window's WM_PAINT calls RepaintVideo, which
// draws the frame scaled (letter-boxed) into the destination rectangle through the window layer.
// A frame of another size comes with its type: the renderer switches to it and tells the graph
// (EC_VIDEO_SIZE_CHANGED, width and height in the low and high word).

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/graph_runtime/c_base_renderer.h"
#include "platform/graph_runtime/vmr9_interfaces.h"

class CVideoRenderer final : public CBaseRenderer,
                             public IVMRFilterConfig9,
                             public IVMRWindowlessControl9,
                             public IBasicVideo {
public:
    CVideoRenderer(const wchar_t* name, IUnknown* outer);
    ~CVideoRenderer() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out);

    // RGB32 in VIDEOINFOHEADER or VIDEOINFOHEADER2, rows top-down or bottom-up.
    HRESULT CheckMediaType(const CMediaType* mt) override;
    HRESULT SetMediaType(const CMediaType* mt) override;
    HRESULT BreakConnect() override;
    HRESULT DoRenderSample(IMediaSample* sample) override;
    void OnReceiveFirstSample(IMediaSample* sample) override;
    // A frame more than 30 ms late is dropped, so the picture keeps up with the sound.
    REFERENCE_TIME LateLimit() override { return 30 * MILLISECONDS; }

    HRESULT SetNumberOfStreams(DWORD count) override;
    HRESULT GetNumberOfStreams(DWORD* count) override;
    HRESULT SetRenderingMode(DWORD mode) override;
    HRESULT GetRenderingMode(DWORD* mode) override;

    HRESULT GetNativeVideoSize(LONG* width, LONG* height, LONG* arWidth, LONG* arHeight) override;
    HRESULT SetVideoPosition(const RECT* source, const RECT* destination) override;
    HRESULT GetVideoPosition(RECT* source, RECT* destination) override;
    HRESULT GetAspectRatioMode(DWORD* mode) override;
    HRESULT SetAspectRatioMode(DWORD mode) override;
    HRESULT SetVideoClippingWindow(HWND window) override;
    HRESULT RepaintVideo(HWND window, HDC dc) override;
    HRESULT DisplayModeChanged() override { return S_OK; }
    HRESULT GetCurrentImage(BYTE** dib) override;
    HRESULT SetBorderColor(COLORREF color) override;
    HRESULT GetBorderColor(COLORREF* color) override;

    HRESULT get_VideoWidth(long* width) override;
    HRESULT get_VideoHeight(long* height) override;
    HRESULT GetVideoSize(long* width, long* height) override;

    // What a frame of a type looks like; false for a type the renderer does not take.
    struct Format {
        LONG width = 0;
        LONG height = 0;
        bool topDown = false;
        LONG aspectX = 0;
        LONG aspectY = 0;
    };
    static bool ParseFormat(const AM_MEDIA_TYPE& mt, Format* format);

private:
    // Streaming thread: takes the sample's picture (and its new type) as the latest frame.
    void ShowFrame(IMediaSample* sample);

    std::mutex mutex_;
    Format format_;            // guarded by mutex_; of the frames arriving
    bool connected_ = false;   // guarded by mutex_
    Format shown_;             // guarded by mutex_; of the frame in front_
    std::vector<BYTE> front_;  // guarded by mutex_; top-down BGRX rows of the latest frame
    std::vector<BYTE> back_;   // streaming thread only
    RECT source_{};            // guarded by mutex_; empty: the whole frame
    RECT destination_{};       // guarded by mutex_; empty: the window's client area
    DWORD aspectMode_ = VMR9ARMode_None;  // guarded by mutex_
    COLORREF border_ = 0;                 // guarded by mutex_
    std::atomic<HWND> window_{nullptr};
    std::atomic<bool> repaintPosted_{false};
};
