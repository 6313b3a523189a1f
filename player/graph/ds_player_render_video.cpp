/*
 * Shows the first pin of the context's video list in the frame window through a windowless VMR-9.
 * PrepareGraph subclasses the window, AddRenderers creates and connects the renderer, and
 * FinishGraph places the picture. From then on the window's own messages drive repainting and
 * resizing through ProcessWindowMessage. vmr9_ is the state these parts share: while it is empty,
 * painting fills the window black and size changes are ignored.
 */
#include "player/graph/ds_player_render_video.h"

#include "platform/display/win_gdi.h"
#include "platform/display/win_window_display.h"
#include "platform/graph/com_runtime.h"
#include "platform/graph/graph_types.h"
#include "platform/graph/graph_utils.h"
#include "platform/win_window.h"
#include "platform/window_geometry.h"

namespace {

constexpr WPARAM kSizeRestored = 0;

}  // namespace

DsPlayerRenderVideo::DsPlayerRenderVideo(DsPlayerBase* inner, HWND frame)
    : DsPlayerBase(inner), frame_(frame), subclass_(this, 0) {}

// The window may live longer than this object and must not go on sending messages to it.
DsPlayerRenderVideo::~DsPlayerRenderVideo() { subclass_.UnsubclassWindow(); }

void DsPlayerRenderVideo::Close() {
    vmr9_.Reset();
    subclass_.UnsubclassWindow();
    DsPlayerBase::Close();
}

HRESULT DsPlayerRenderVideo::PrepareGraph(std::wstring& path) {
    HRESULT hr = DsPlayerBase::PrepareGraph(path);
    if (FAILED(hr)) return hr;
    if (!frame_ || !subclass_.SubclassWindow(frame_)) return VFW_E_CANNOT_RENDER;
    return S_OK;
}

HRESULT DsPlayerRenderVideo::AddRenderers() {
    HRESULT hr = InnerStep(&DsPlayerBase::AddRenderers);
    if (FAILED(hr)) return hr;
    if (context_->video.empty()) return S_FALSE;
    ComPtr<IBaseFilter> renderer;
    if (SUCCEEDED(CreateVmr9(renderer)) && SUCCEEDED(hr = ConnectRenderer(renderer))) {
        context_->video.clear();
        return hr;
    }
    return VFW_E_CANNOT_RENDER;
}

HRESULT DsPlayerRenderVideo::CreateVmr9(ComPtr<IBaseFilter>& renderer) {
    HRESULT hr = CoCreateInstance(CLSID_VideoMixingRenderer9, nullptr, CLSCTX_ALL, IID_IBaseFilter,
                                  renderer.OutVoid());
    if (FAILED(hr)) return hr;
    auto config = renderer.As<IVMRFilterConfig9>();
    auto control = renderer.As<IVMRWindowlessControl9>();
    if (!config || !control) {
        hr = E_NOINTERFACE;
    } else {
        // Windowless mode has to be chosen before the renderer is connected; left to its default,
        // the VMR would open a window of its own.
        hr = config->SetRenderingMode(VMR9Mode_Windowless);
        if (SUCCEEDED(hr)) hr = control->SetVideoClippingWindow(frame_);
        if (SUCCEEDED(hr)) hr = control->SetAspectRatioMode(VMR9ARMode_LetterBox);
        if (SUCCEEDED(hr)) hr = AddFilter(renderer.Get(), L"Video Renderer");
    }
    if (FAILED(hr)) {
        renderer.Reset();
        return hr;
    }
    vmr9_ = control;
    return hr;
}

HRESULT DsPlayerRenderVideo::ConnectRenderer(ComPtr<IBaseFilter>& renderer) {
    ComPtr<IPin> input;
    HRESULT hr = GetPin(renderer.Get(), PINDIR_INPUT, input.Out());
    if (SUCCEEDED(hr))
        hr = graph_->ConnectDirect(context_->video.front().Get(), input.Get(), nullptr);
    // A failed connection undoes CreateVmr9 as well: painting goes back to black and no
    // unconnected renderer stays in the graph.
    if (FAILED(hr)) {
        vmr9_.Reset();
        graph_->RemoveFilter(renderer.Get());
        renderer.Reset();
    }
    return hr;
}

HRESULT DsPlayerRenderVideo::FinishGraph() {
    HRESULT hr = DsPlayerBase::FinishGraph();
    if (FAILED(hr)) return hr;
    UpdateVideoPosition();
    return hr;
}

void DsPlayerRenderVideo::UpdateVideoPosition() {
    RECT client{};
    GetClientRect(frame_, &client);
    const RECT destination{0, 0, client.right - client.left, client.bottom - client.top};
    // A null source means the whole picture. The destination is the full client area, and the
    // letterbox mode set in CreateVmr9 keeps the proportions within it.
    if (vmr9_) vmr9_->SetVideoPosition(nullptr, &destination);
    InvalidateRect(frame_, nullptr, TRUE);
}

BOOL DsPlayerRenderVideo::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                               LRESULT& result, DWORD mapId) {
    if (mapId != 0) return FALSE;
    switch (msg) {
    case WM_ERASEBKGND: result = 1; return TRUE;
    case WM_PAINT:
        OnPaint();
        result = 0;
        return TRUE;
    case WM_SIZE:
        // The low word is the width and the high word the height: 0x02D00500 gives 1280 by 720. A
        // minimized window has no useful size, so the last position is kept.
        if (wParam != SIZE_MINIMIZED && vmr9_) {
            const RECT destination{0, 0, LOWORD(static_cast<std::uintptr_t>(lParam)),
                                   HIWORD(static_cast<std::uintptr_t>(lParam))};
            vmr9_->SetVideoPosition(nullptr, &destination);
        }
        return FALSE;
    case WM_SHOWWINDOW:
        if (wParam) {
            RECT client{};
            GetClientRect(hwnd, &client);
            // Posted, not handled here, so that it arrives after this message has been dealt with
            // and takes the WM_SIZE path above.
            PostMessageW(hwnd, WM_SIZE, kSizeRestored,
                         MAKELPARAM(client.right - client.left, client.bottom - client.top));
        }
        return FALSE;
    default: return FALSE;
    }
}

void DsPlayerRenderVideo::OnPaint() {
    PAINTSTRUCT paint{};
    // BeginPaint and EndPaint must run on both paths: they validate the window, and without them
    // WM_PAINT would keep coming.
    HDC dc = BeginPaint(frame_, &paint);
    if (vmr9_) {
        vmr9_->RepaintVideo(frame_, dc);
    } else {
        RECT client{};
        GetClientRect(frame_, &client);
        HBRUSH black = CreateSolidBrush(0);
        FillRect(dc, &client, black);
        DeleteObject(black);
    }
    EndPaint(frame_, &paint);
}
