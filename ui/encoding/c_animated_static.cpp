/*
 * Makes a static control show a still image, an animation with its own frame times, or a strip of
 * equal frames side by side. SetImage decides which of these it is, resets the frame state and
 * starts the timer; each tick moves to the next frame and invalidates the window, and painting
 * then fills the background and draws the current frame. The image may be set before or after the
 * control is subclassed. The window messages for setting and clearing lead to the same methods as
 * direct calls.
 */
#include "ui/encoding/c_animated_static.h"

#include "platform/current_app_module.h"
#include "platform/display/win_ctrl.h"
#include "platform/display/win_gdi.h"
#include "platform/display/win_window_display.h"
#include "platform/resource_module.h"
#include "platform/sys_color.h"
#include "platform/win_user.h"
#include "platform/window_geometry.h"

#include <algorithm>
#include <cstdint>

namespace {

// Frames declared faster than this play at kSlowDelayMs.
constexpr int kFastestDelayMs = 50;
constexpr int kSlowDelayMs = 100;

}  // namespace

// Places a frame within an area, relative to the area's corner. The first matching mode wins:
// stretch, natural size, fill, shrink to fit, and otherwise the largest size that fits with the
// proportions kept.
RECT AnimatedFrameRect(UINT flags, int width, int height, int frameWidth, int frameHeight) {
    // Ratios are compared by cross-multiplying, so an empty area or frame divides by nothing.
    const std::int64_t W = std::max(width, 0), H = std::max(height, 0);
    // In 64 bits the products of two int sizes below cannot overflow.
    const std::int64_t w = std::max(frameWidth, 0), h = std::max(frameHeight, 0);
    std::int64_t cx = w, cy = h;
    if (flags & kAnimatedStretch) {
        cx = W;
        cy = H;
    } else if (flags & kAnimatedNaturalSize) {
    } else if (flags & kAnimatedFill) {
        // Covers the area and lets the longer side stick out: a 200 by 100 frame in a 100 by 100
        // area stays 200 wide, and centred it starts at x = -50.
        if (W * h < w * H) {
            cx = h ? w * H / h : 0;
            cy = H;
        } else {
            cx = W;
            cy = w ? W * h / w : 0;
        }
    } else if ((flags & kAnimatedShrinkToFit) && W >= w && H >= h) {
    } else if (W * h > w * H) {
        cx = h ? w * H / h : 0;
        cy = H;
    } else {
        // The width is the limit here: a 200 by 100 frame in a 100 by 100 area becomes 100 by 50,
        // and centred it starts at y = 25.
        cx = W;
        cy = w ? h * W / w : 0;
    }
    const std::int64_t x = (flags & kAnimatedAlignLeft)    ? 0
                           : (flags & kAnimatedAlignRight) ? W - cx
                                                           : (W - cx) / 2;
    const std::int64_t y = (flags & kAnimatedAlignTop)      ? 0
                           : (flags & kAnimatedAlignBottom) ? H - cy
                                                            : (H - cy) / 2;
    return RECT{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + cx),
                static_cast<LONG>(y + cy)};
}

CAnimatedStatic::~CAnimatedStatic() {
    if (window_.m_hWnd && frameCount_ > 1) KillTimer(window_.m_hWnd, kTimerId);
}

bool CAnimatedStatic::SubclassWindow(HWND control) {
    if (!window_.SubclassWindow(control)) return false;
    // The control paints itself from now on.
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
    SetWindowLongPtrW(control, GWL_STYLE,
                      static_cast<LONG_PTR>((style & ~SS_TYPEMASK) | SS_OWNERDRAW));
    // An image set before there was a window could not start its timer, so it starts here.
    if (image_ && frameCount_ > 1)
        SetTimer(control, kTimerId, static_cast<UINT>(delays_.front()), nullptr);
    Repaint();
    return true;
}

void CAnimatedStatic::Repaint() {
    if (window_.m_hWnd) InvalidateRect(window_.m_hWnd, nullptr, TRUE);
}

// Looks for at least two frames along the time dimension and reads their delays. The members
// change only once everything has succeeded, so after false SetImage can treat the image as a
// single frame.
bool CAnimatedStatic::LookForTimeFrames() {
    using namespace Gdiplus;
    const UINT dimensions = image_->GetFrameDimensionsCount();
    if (dimensions == 0) return false;
    std::vector<GUID> list(dimensions);
    if (image_->GetFrameDimensionsList(list.data(), dimensions) != Ok) return false;
    const auto time = std::find(list.begin(), list.end(), FrameDimensionTime);
    if (time == list.end()) return false;
    const UINT count = image_->GetFrameCount(&*time);
    if (count < 2) return false;
    // Frames for which the image gives no delay keep this one.
    std::vector<int> delays(count, kSlowDelayMs);
    const UINT size = image_->GetPropertyItemSize(PropertyTagFrameDelay);
    if (size < sizeof(PropertyItem)) return false;
    // The item holds a pointer and needs its alignment, hence 64-bit words, rounded up: 33 bytes
    // take 5 words. The delays lie in the same buffer, behind the item.
    std::vector<std::uint64_t> buffer((size + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));
    auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
    if (image_->GetPropertyItem(PropertyTagFrameDelay, size, item) != Ok) return false;
    const auto* values = static_cast<const ULONG*>(item->value);
    const std::size_t given = std::min<std::size_t>(count, item->length / sizeof(ULONG));
    for (std::size_t j = 0; j < given; ++j) {
        // Delays come in hundredths of a second; the cap keeps the product within int. A value of
        // 3 gives 30 ms and so plays at 100, while 5 gives 50 and stays.
        const auto ms = static_cast<int>(std::min<ULONG>(values[j], 0x7FFFFFF) * 10);
        delays[j] = ms < kFastestDelayMs ? kSlowDelayMs : ms;
    }
    frameCount_ = static_cast<int>(count);
    delays_ = std::move(delays);
    byTime_ = true;
    return true;
}

// Returns 0 for an empty image and leaves the current one in place, else 1.
int CAnimatedStatic::SetImage(BitmapPtr image, int frameCount, int delay, UINT flags) {
    if (!image) return 0;
    HWND hwnd = window_.m_hWnd;
    // Must come before frameCount_ changes, since the old count tells whether a timer is running.
    if (hwnd && frameCount_ > 1) KillTimer(hwnd, kTimerId);
    Repaint();
    image_ = std::move(image);
    flags_ = flags;
    current_ = 0;
    byTime_ = false;
    if (!(flags & kAnimatedGivenFrameCount) && frameCount == 1) LookForTimeFrames();
    if (!byTime_) {
        // At least 1, because DrawFrame divides by it and NextFrame takes the remainder. A strip
        // has one delay for all its frames.
        frameCount_ = std::max(frameCount, 1);
        delays_.assign(1, delay);
    } else {
        image_->SelectActiveFrame(&Gdiplus::FrameDimensionTime, 0);
    }
    if (hwnd) {
        Repaint();
        if (frameCount_ > 1)
            SetTimer(hwnd, kTimerId, static_cast<UINT>(std::max(delays_.front(), 1)), nullptr);
    }
    return 1;
}

// frameCount_ keeps its value, so NextFrame and DrawFrame test image_ first.
void CAnimatedStatic::ClearImage() {
    image_.reset();
    if (!window_.m_hWnd) return;
    if (frameCount_ > 1) KillTimer(window_.m_hWnd, kTimerId);
    Repaint();
}

void CAnimatedStatic::NextFrame() {
    if (!image_ || frameCount_ < 1) return;
    current_ = (current_ + 1) % frameCount_;
    if (byTime_) {
        // Each frame has its own delay, so the timer is set again under the same id, which
        // replaces the running one. A strip's timer simply repeats.
        image_->SelectActiveFrame(&Gdiplus::FrameDimensionTime, static_cast<UINT>(current_));
        if (window_.m_hWnd)
            SetTimer(window_.m_hWnd, kTimerId,
                     static_cast<UINT>(std::max(delays_[static_cast<std::size_t>(current_)], 1)),
                     nullptr);
    }
    Repaint();
}

BOOL CAnimatedStatic::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                           LRESULT& lResult, DWORD dwMsgMapID) {
    if (dwMsgMapID != 0) return FALSE;
    switch (uMsg) {
    case WM_TIMER:
        if (wParam != kTimerId) return FALSE;
        NextFrame();
        lResult = 0;
        return TRUE;
    // Reported as unhandled, so that the usual handling of the message still follows.
    case WM_ENABLE: Repaint(); return FALSE;
    case WM_ANIMATED_CLEAR:
        ClearImage();
        lResult = 1;
        return TRUE;
    case WM_ANIMATED_SET: {
        const auto* source = reinterpret_cast<const AnimatedImageSource*>(lParam);
        BitmapPtr image;
        if (source) {
            // A copy holds only one frame, so an animation from a file or from bytes moves only
            // with kAnimatedNoCopy.
            const bool copy = !(source->flags & kAnimatedNoCopy);
            if (source->bitmap) image = LoadBitmapFromHandle(source->bitmap);
            else if (source->fileName) image = LoadBitmapFromFile(source->fileName, copy);
            else if (source->data) image = LoadBitmapFromMemory(source->data, source->size, copy);
        }
        // Without a source, or when loading fails, the answer is 0 and the image shown before
        // stays.
        lResult = image ? SetImage(std::move(image), 1, 1, source->flags) : 0;
        return TRUE;
    }
    case WM_ANIMATED_HAS_IMAGE: lResult = HasImage() ? 1 : 0; return TRUE;
    default:
        return CBufferedPaintImplEx<CAnimatedStatic>::ProcessWindowMessage(hWnd, uMsg, wParam,
                                                                           lParam, lResult, 0);
    }
}

// The background is filled first because the frame may leave part of the area uncovered or have
// transparent pixels.
void CAnimatedStatic::DoPaint(HDC dc, RECT& rect) {
    HBRUSH background = CreateSolidBrush(GetSysColor(background_));
    FillRect(dc, &rect, background);
    DeleteObject(background);
    DrawFrame(dc, rect);
}

void CAnimatedStatic::DrawFrame(HDC dc, const RECT& client) {
    if (!image_ || image_->GetWidth() == 0) return;
    // A strip's frames lie side by side.
    const int frameWidth = static_cast<int>(image_->GetWidth()) / (byTime_ ? 1 : frameCount_);
    const int frameHeight = static_cast<int>(image_->GetHeight());
    // Happens when a strip has fewer pixels across than frames: 3 / 4 is 0.
    if (frameWidth == 0) return;
    const RECT to = AnimatedFrameRect(flags_, client.right - client.left,
                                      client.bottom - client.top, frameWidth, frameHeight);
    // In a strip 400 pixels wide with 4 frames, frame 2 starts at 200. A timed frame has already
    // been selected and fills the whole bitmap.
    const float sourceX = byTime_ ? 0.0f : static_cast<float>(frameWidth * current_);
    Gdiplus::Graphics(dc).DrawImage(image_.get(),
                                    Gdiplus::RectF(static_cast<float>(client.left + to.left),
                                                   static_cast<float>(client.top + to.top),
                                                   static_cast<float>(to.right - to.left),
                                                   static_cast<float>(to.bottom - to.top)),
                                    sourceX, 0, static_cast<float>(frameWidth),
                                    static_cast<float>(frameHeight), Gdiplus::UnitPixel);
}

// False when the resource cannot be loaded; the control then keeps its earlier image.
bool SetImageFromPngResource(CAnimatedStatic& control, int resourceId) {
    BitmapPtr image = LoadBitmapFromResource(GetResourceInstance(), MAKEINTRESOURCEW(resourceId),
                                             L"PNG", true);
    return control.SetImage(std::move(image), 1, 1, kAnimatedNaturalSize) != 0;
}
