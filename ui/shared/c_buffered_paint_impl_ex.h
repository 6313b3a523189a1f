#pragma once
// Painting without flicker for a window class T that draws itself with
//   void DoPaint(HDC dc, RECT& rect);   // rect: the client rectangle
// WM_PAINT draws into an off-screen bitmap over the paint rectangle, which is then copied to the
// window in one step; a paint message that brings its own device context (WM_PRINTCLIENT, or
// WM_PAINT with wParam) is drawn straight into that context. The background is never erased:
// WM_ERASEBKGND answers 1. T chains ProcessWindowMessage into its own map. Main thread.

#include "platform/display/win_gdi.h"
#include "platform/win_window.h"

template <class T>
class CBufferedPaintImplEx {
public:
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) {
        if (dwMsgMapID != 0) return FALSE;
        switch (uMsg) {
        case WM_ERASEBKGND: lResult = 1; return TRUE;
        case WM_PAINT:
        case WM_PRINTCLIENT:
            if (wParam) PaintInto(hWnd, reinterpret_cast<HDC>(wParam));
            else if (uMsg == WM_PAINT) PaintBuffered(hWnd);
            lResult = 0;
            return TRUE;
        default: return FALSE;
        }
    }

private:
    void PaintInto(HWND hWnd, HDC dc) {
        RECT client{};
        GetClientRect(hWnd, &client);
        static_cast<T*>(this)->DoPaint(dc, client);
    }

    void PaintBuffered(HWND hWnd) {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(hWnd, &paint);
        if (!dc) return;
        const RECT& area = paint.rcPaint;
        const int width = area.right - area.left, height = area.bottom - area.top;
        if (width > 0 && height > 0) {
            HDC memory = CreateCompatibleDC(dc);
            HBITMAP bitmap = memory ? CreateCompatibleBitmap(dc, width, height) : nullptr;
            if (bitmap) {
                HGDIOBJ previous = SelectObject(memory, bitmap);
                // The bitmap's top-left corner is the paint rectangle's.
                SetWindowOrgEx(memory, area.left, area.top, nullptr);
                PaintInto(hWnd, memory);
                BitBlt(dc, area.left, area.top, width, height, memory, area.left, area.top,
                       SRCCOPY);
                SelectObject(memory, previous);
                DeleteObject(bitmap);
            } else {
                // Without memory for a buffer the window is still painted, straight away.
                PaintInto(hWnd, dc);
            }
            if (memory) DeleteDC(memory);
        }
        EndPaint(hWnd, &paint);
    }
};
