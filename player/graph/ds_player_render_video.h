#pragma once
// The video renderer stage: renders the one video pin through the windowless renderer into the
// player frame window, and keeps the picture fitted to that window while the graph is open.
// This platform offers one windowless renderer (the VMR-9 shape); the other renderers a system
// may have are not tried, as no class of theirs exists here.

#include "platform/contained_window.h"
#include "platform/graph_runtime/vmr9_interfaces.h"
#include "player/graph/ds_player_base.h"

class DsPlayerRenderVideo final : public DsPlayerBase, public CMessageMap {
public:
    DsPlayerRenderVideo(DsPlayerBase* inner, HWND frame);
    ~DsPlayerRenderVideo() override;

    void Close() override;
    // VFW_E_CANNOT_RENDER without a frame window or when it cannot be subclassed.
    HRESULT PrepareGraph(std::wstring& path) override;
    // S_FALSE without a video pin, VFW_E_CANNOT_RENDER when no renderer connects.
    HRESULT AddRenderers() override;
    HRESULT FinishGraph() override;

    HRESULT CreateVmr9(ComPtr<IBaseFilter>& renderer);
    HRESULT ConnectRenderer(ComPtr<IBaseFilter>& renderer);
    void UpdateVideoPosition();

    BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;

private:
    void OnPaint();

    HWND frame_;
    CContainedWindow subclass_;
    ComPtr<IVMRWindowlessControl9> vmr9_;
};
