#pragma once
// The windowless video renderer's interfaces: its rendering mode, and the control through which
// the application names the window the picture is drawn into, places it and has it repainted.

#include "platform/graph/graph_interfaces.h"

inline constexpr DWORD VMR9Mode_Windowed = 0x1;
inline constexpr DWORD VMR9Mode_Windowless = 0x2;
inline constexpr DWORD VMR9Mode_Renderless = 0x4;

inline constexpr DWORD VMR9ARMode_None = 0;
inline constexpr DWORD VMR9ARMode_LetterBox = 1;

struct IVMRFilterConfig9 : IUnknown {
    virtual HRESULT SetNumberOfStreams(DWORD count) = 0;
    virtual HRESULT GetNumberOfStreams(DWORD* count) = 0;
    // Windowless is the mode this renderer draws in; the others are refused (E_NOTIMPL).
    virtual HRESULT SetRenderingMode(DWORD mode) = 0;
    virtual HRESULT GetRenderingMode(DWORD* mode) = 0;

protected:
    ~IVMRFilterConfig9() = default;
};

struct IVMRWindowlessControl9 : IUnknown {
    // The size of the frames arriving now, and their picture aspect ratio (arWidth:arHeight).
    // VFW_E_NOT_CONNECTED before the input is connected. Any out-parameter may be null.
    virtual HRESULT GetNativeVideoSize(LONG* width, LONG* height, LONG* arWidth,
                                       LONG* arHeight) = 0;
    // source: the part of the frame shown (null: all of it); destination: where in the clipping
    // window's client area (null: unchanged).
    virtual HRESULT SetVideoPosition(const RECT* source, const RECT* destination) = 0;
    virtual HRESULT GetVideoPosition(RECT* source, RECT* destination) = 0;
    virtual HRESULT GetAspectRatioMode(DWORD* mode) = 0;
    // VMR9ARMode_LetterBox keeps the picture's shape inside the destination, with borders.
    virtual HRESULT SetAspectRatioMode(DWORD mode) = 0;
    // The window the renderer posts repaints to, from its streaming thread.
    virtual HRESULT SetVideoClippingWindow(HWND window) = 0;
    // Draws the latest frame into dc (the window's paint context), or the border colour before
    // the first frame. UI thread, inside the window's WM_PAINT.
    virtual HRESULT RepaintVideo(HWND window, HDC dc) = 0;
    virtual HRESULT DisplayModeChanged() = 0;
    // The latest frame as a packed DIB (a BITMAPINFOHEADER, then bottom-up 32-bit rows) in task
    // memory. E_FAIL before the first frame.
    virtual HRESULT GetCurrentImage(BYTE** dib) = 0;
    virtual HRESULT SetBorderColor(COLORREF color) = 0;
    virtual HRESULT GetBorderColor(COLORREF* color) = 0;

protected:
    ~IVMRWindowlessControl9() = default;
};

REELSMITH_INTERFACE_ID(IVMRFilterConfig9, 0xD29CE9D2, 0xB8E8, 0x4241, 0x8D, 0xA4, 0x8A, 0xE2, 0xE4,
                       0x8D, 0x9A, 0x27);
REELSMITH_INTERFACE_ID(IVMRWindowlessControl9, 0x22FD2174, 0x4111, 0x435B, 0x81, 0xC6, 0x95, 0xD7,
                       0x2A, 0x1F, 0x2B, 0x92);
