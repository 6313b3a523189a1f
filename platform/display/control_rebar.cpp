// The rebar: its bands live here and place their windows; the widget is only the bar's area.

#include "platform/display/qt_control.h"
#include "platform/display/qt_window_classes.h"
#include "platform/display/win_rebar.h"
#include "platform/display/win_toolbar.h"
#include "platform/display/win_window_display.h"

#include <algorithm>
#include <vector>

namespace {

// Keeps a list of bands and places each band's window in a row, left to right, across the bar.
// Inserting or deleting a band, or a WM_SIZE, first tries AutoSize(), which fits the bar to its
// parent and bands; where that changes nothing, Layout() runs directly. Changing an existing band
// only runs Layout(). What the band windows send goes on to the rebar's parent.
class RebarControl final : public QtControl {
public:
    QWidget* MakeWidget(QWidget* parent) override { return new QWidget(parent); }

    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case RB_INSERTBANDW: {
            auto* info = reinterpret_cast<const REBARBANDINFOW*>(lParam);
            // Narrowing to int turns a 32-bit or a 64-bit -1 into the same -1, which means append.
            auto at = static_cast<std::ptrdiff_t>(static_cast<int>(wParam));
            if (!info || info->cbSize != sizeof(REBARBANDINFOW)) return FALSE;
            if (at == -1) at = static_cast<std::ptrdiff_t>(bands_.size());
            if (at < 0 || at > static_cast<std::ptrdiff_t>(bands_.size())) return FALSE;
            REBARBANDINFOW band;
            // Only the fields named in the caller's mask are taken over.
            Apply(band, *info);
            bands_.insert(bands_.begin() + at, band);
            if (!AutoSize()) Layout();
            return TRUE;
        }
        case RB_DELETEBAND:
            if (wParam >= bands_.size()) return FALSE;
            bands_.erase(bands_.begin() + static_cast<std::ptrdiff_t>(wParam));
            if (!AutoSize()) Layout();
            return TRUE;
        case RB_SETBANDINFOW: {
            auto* info = reinterpret_cast<const REBARBANDINFOW*>(lParam);
            if (!info || info->cbSize != sizeof(REBARBANDINFOW) || wParam >= bands_.size())
                return FALSE;
            // Fields outside the mask keep what earlier calls gave the band.
            Apply(bands_[wParam], *info);
            Layout();
            return TRUE;
        }
        case RB_GETBANDINFOW: {
            auto* info = reinterpret_cast<REBARBANDINFOW*>(lParam);
            if (!info || info->cbSize != sizeof(REBARBANDINFOW) || wParam >= bands_.size())
                return FALSE;
            // The copy below overwrites the whole struct, so the caller's mask is saved and put
            // back.
            UINT mask = info->fMask;
            *info = bands_[wParam];
            info->fMask = mask;
            return TRUE;
        }
        case RB_GETBANDCOUNT: return static_cast<LRESULT>(bands_.size());
        case RB_GETBARHEIGHT: return Height();
        case WM_SIZE:
            if (!AutoSize()) Layout();
            return 0;
        case WM_COMMAND:
        case WM_NOTIFY:
            // The band windows' commands and notifications are meant for the rebar's owner.
            if (HWND parent = GetParent(hwnd)) return SendMessageW(parent, msg, wParam, lParam);
            return 0;
        default: return QtControl::Proc(msg, wParam, lParam);
        }
    }

private:
    void Apply(REBARBANDINFOW& band, const REBARBANDINFOW& info) {
        if (info.fMask & RBBIM_STYLE) band.fStyle = info.fStyle;
        if (info.fMask & RBBIM_CHILD) band.hwndChild = info.hwndChild;
        if (info.fMask & RBBIM_CHILDSIZE) {
            band.cxMinChild = info.cxMinChild;
            band.cyMinChild = info.cyMinChild;
        }
        if (info.fMask & RBBIM_SIZE) band.cx = info.cx;
        if (info.fMask & RBBIM_ID) band.wID = info.wID;
        if (info.fMask & RBBIM_IDEALSIZE) band.cxIdeal = info.cxIdeal;
    }

    // Without CCS_NORESIZE the bar spans its parent's width and is as tall as its bands (it keeps
    // its height while it has none). True when that moved it, which laid the bands out again.
    bool AutoSize() {
        // SetWindowPos() below can bring a WM_SIZE back here; sizing_ stops that from resizing
        // again, and the nested call only lays out.
        if ((style & CCS_NORESIZE) || sizing_) return false;
        HWND parent = GetParent(hwnd);
        RECT client{}, own{};
        if (!parent || !GetClientRect(parent, &client)) return false;
        GetWindowRect(hwnd, &own);
        const LONG width = client.right - client.left;
        const LONG height = bands_.empty() ? own.bottom - own.top : Height();
        // Only the size is compared: a bar that already fits is not moved, and the caller does the
        // layout.
        if (own.right - own.left == width && own.bottom - own.top == height) return false;
        POINT at{own.left, own.top};
        // GetWindowRect() gives screen coordinates, while SetWindowPos() wants a child's position
        // in its parent's.
        MapWindowPoints(nullptr, parent, &at, 1);
        // The bar goes to the parent's top left corner unless CCS_NOPARENTALIGN lets it stay where
        // it is.
        if (!(style & CCS_NOPARENTALIGN)) at = POINT{0, 0};
        sizing_ = true;
        SetWindowPos(hwnd, nullptr, at.x, at.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        sizing_ = false;
        Layout();
        return true;
    }

    // The tallest band decides: minimum heights of 22 and 30 give 30, and no bands give 0.
    int Height() const {
        UINT height = 0;
        for (const auto& band : bands_) height = std::max(height, band.cyMinChild);
        return static_cast<int>(height);
    }

    // Gives every band window the bar's full height and a width from its band. In a client area
    // 500 wide, a first band with cxIdeal 200 takes 0 to 200; a second with cxIdeal 0, cxMinChild
    // 80 and cx 100 wants 100, but as the last one it is stretched to the remaining 300.
    void Layout() {
        RECT client{};
        GetClientRect(hwnd, &client);
        const int height = Height();
        int x = 0;
        for (std::size_t i = 0; i < bands_.size(); ++i) {
            const REBARBANDINFOW& band = bands_[i];
            int width = static_cast<int>(band.cxIdeal ? band.cxIdeal
                                                      : std::max(band.cxMinChild, band.cx));
            if (i + 1 == bands_.size()) width = std::max(width, static_cast<int>(client.right) - x);
            // A band without a living window is not placed, yet its width still moves the next
            // band along.
            if (IsWindow(band.hwndChild)) {
                // A band window that is not the rebar's child (a sibling) is placed over the rebar.
                POINT at{x, 0};
                if (HWND parent = GetParent(band.hwndChild); parent != hwnd)
                    MapWindowPoints(hwnd, parent, &at, 1);
                SetWindowPos(band.hwndChild, nullptr, at.x, at.y, width, height,
                             SWP_NOZORDER | SWP_NOACTIVATE);
            }
            x += width;
        }
    }

    std::vector<REBARBANDINFOW> bands_;
    bool sizing_ = false;
};

}  // namespace

void RegisterRebarClass() {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = qtcontrol::WndProc<RebarControl>;
    wc.lpszClassName = REBARCLASSNAME;
    RegisterClassExW(&wc);
}
