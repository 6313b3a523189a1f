#pragma once
// A static control that shows one image, placed in its client area by layout flags, and plays
// images of several frames: an animation whose frames carry their own delays (a GIF), or a strip
// of equal frames side by side stepped through at a fixed period. It works on a static control of
// a dialog, which it subclasses. Main thread.

#include "platform/contained_window.h"
#include "platform/msg_map.h"
#include "ui/encoding/bitmap_loaders.h"
#include "ui/shared/c_buffered_paint_impl_ex.h"

#include <vector>

// Layout and loading flags.
enum AnimatedImageFlags : UINT {
    kAnimatedAlignLeft = 0x1,  // else centred (unless right)
    kAnimatedAlignTop = 0x2,   // else centred (unless bottom)
    kAnimatedAlignRight = 0x4,
    kAnimatedAlignBottom = 0x8,
    kAnimatedNaturalSize = 0x10,  // the frame's own size
    kAnimatedShrinkToFit = 0x40,  // its own size when it fits, else fitted
    kAnimatedFill = 0x80,         // scaled, aspect kept, until it covers the area
    kAnimatedStretch = 0x100,     // the area's size
    // Without a size flag the frame is fitted into the area, aspect kept.
    kAnimatedGivenFrameCount =
        0x1000,                // a strip of the given count; no frames in time are looked for
    kAnimatedNoCopy = 0x2000,  // the loaded bitmap as it is (keeps an animation's frames)
};

// Messages of the control.
constexpr UINT WM_ANIMATED_CLEAR = WM_USER + 67;  // drops the image; answers 1
constexpr UINT WM_ANIMATED_SET = WM_USER + 68;    // lParam: const AnimatedImageSource*; 1 when set
constexpr UINT WM_ANIMATED_HAS_IMAGE = WM_USER + 69;  // 1 or 0

// The image of WM_ANIMATED_SET: the bitmap handle, else the file, else the bytes.
struct AnimatedImageSource {
    HBITMAP bitmap = nullptr;
    const wchar_t* fileName = nullptr;
    const void* data = nullptr;
    std::size_t size = 0;
    UINT flags = 0;
};

// Where a frame of frameWidth x frameHeight goes in a client area of width x height at (0, 0).
// Any size may be 0: nothing is divided by it.
RECT AnimatedFrameRect(UINT flags, int width, int height, int frameWidth, int frameHeight);

class CAnimatedStatic final : public CMessageMap, public CBufferedPaintImplEx<CAnimatedStatic> {
public:
    static constexpr UINT_PTR kTimerId = 10;
    static constexpr int kColorButtonFace = 15;

    CAnimatedStatic() = default;
    ~CAnimatedStatic();
    CAnimatedStatic(const CAnimatedStatic&) = delete;
    CAnimatedStatic& operator=(const CAnimatedStatic&) = delete;

    // False when the control cannot be subclassed. An image of several frames set before starts
    // playing.
    bool SubclassWindow(HWND control);
    HWND GetHwnd() const { return window_.m_hWnd; }

    // 0, keeping the image shown, for an empty image; else 1. frameCount: the strip's frames (1:
    // look for frames in time unless kAnimatedGivenFrameCount); delay: a strip's period in ms.
    int SetImage(BitmapPtr image, int frameCount, int delay, UINT flags);
    void ClearImage();
    // Timer 10: on to the next frame, round to the first.
    void NextFrame();

    bool HasImage() const { return image_ != nullptr; }
    int GetFrameCount() const { return frameCount_; }
    int GetCurrentFrame() const { return current_; }
    // One delay a frame in time, else the strip's period.
    const std::vector<int>& GetDelays() const { return delays_; }

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;
    void DoPaint(HDC dc, RECT& rect);

private:
    void DrawFrame(HDC dc, const RECT& client);
    bool LookForTimeFrames();
    void Repaint();

    CContainedWindow window_{this};
    BitmapPtr image_;
    UINT flags_ = kAnimatedNaturalSize;
    int frameCount_ = 1;
    int current_ = 0;
    std::vector<int> delays_{0};
    bool byTime_ = false;
    int background_ = kColorButtonFace;
};

// The PNG resource of the current resource module, with frames looked for, natural size, centred.
bool SetImageFromPngResource(CAnimatedStatic& control, int resourceId);
