// Dialog windows: creation from templates, the dialog procedure's protocol, modal loops and
// keyboard navigation.

#include "platform/display/win_dialog.h"

#include "platform/display/access_key.h"
#include "platform/display/control_text_fit.h"
#include "platform/display/qt_view.h"
#include "platform/display/qt_window_classes.h"
#include "platform/display/win_window_display.h"
#include "platform/message_loop.h"
#include "platform/ui_script.h"
#include "platform/win_cursor.h"
#include "platform/win_error.h"
#include "platform/win_sync.h"

#include <QApplication>
#include <QFontMetrics>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// Kept for each dialog window from WM_NCCREATE to WM_NCDESTROY. A modal dialog ends in two steps:
// EndDialog records the result here, and the loop in DialogBoxIndirectParamW notices it and
// destroys the window. CreateDialogIndirectParamW also fills a temporary one just to carry the
// base units.
struct DialogState {
    DLGPROC proc = nullptr;
    bool ended = false;
    INT_PTR result = 0;
    int defId = 0;
    // Pixel size of the dialog font that PixelsX and PixelsY scale by. It is measured once, as the
    // window is created, so a later font change does not alter what MapDialogRect answers.
    int baseX = 6;
    int baseY = 13;
};

// A map keeps its entries in place when others are added, so a pointer into it survives the
// creation of further dialogs and dies only with its own entry.
std::map<HWND, DialogState>& Dialogs() {
    static std::map<HWND, DialogState> dialogs;
    return dialogs;
}

// Null for a window that is no dialog or is already destroyed. Do not hold the pointer across
// anything that can destroy the dialog; look it up again, as DialogBoxIndirectParamW does after
// its loop.
DialogState* StateOf(HWND hwnd) {
    auto it = Dialogs().find(hwnd);
    return it == Dialogs().end() ? nullptr : &it->second;
}

// Hands the dialog procedure from CreateDialogIndirectParamW to the WM_NCCREATE branch of
// DialogWndProc, which runs inside CreateWindowExW. It is cleared as soon as it is taken, so that
// a dialog created further in cannot inherit it.
thread_local DLGPROC t_creatingProc = nullptr;

// The modal dialogs whose loops run on this thread, innermost last. A loop nested inside a modal
// one (a wait that keeps the messages flowing) does not ask IsDialogMessageW: while a modal loop
// runs, a hook hands its dialog the navigation keys (Tab, Escape, Enter) wherever they are taken
// from the queue, as its own loop would.
thread_local std::vector<HWND> t_modalDialogs;
// One hook serves all nested modal loops of the thread: the first ModalLoopScope installs it and
// the last one removes it.
thread_local HHOOK t_modalKeysHook = nullptr;

bool IsNavigationKey(const MSG& msg) {
    return msg.message == WM_KEYDOWN &&
           (msg.wParam == VK_TAB || msg.wParam == VK_ESCAPE || msg.wParam == VK_RETURN);
}

// Runs for messages taken from this thread's queue. Only a navigation key aimed at a modal dialog
// or a window inside it is acted on; other messages pass through unchanged.
LRESULT ModalKeysHook(int code, WPARAM wParam, LPARAM lParam) {
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && msg && IsNavigationKey(*msg)) {
        // Innermost first, and the search stops at the first dialog that contains the target. If
        // that dialog is disabled, say because another modal one is open over it, the key is left
        // as it is and no outer dialog gets it.
        for (auto it = t_modalDialogs.rbegin(); it != t_modalDialogs.rend(); ++it) {
            HWND dialog = *it;
            if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) continue;
            if (IsWindowEnabled(dialog)) {
                // The copy keeps the real key for IsDialogMessageW, since the original is blanked
                // before the call.
                MSG key = *msg;
                // Taken: the loop that removed it dispatches nothing.
                msg->message = WM_NULL;
                IsDialogMessageW(dialog, &key);
            }
            break;
        }
    }
    return CallNextHookEx(t_modalKeysHook, code, wParam, lParam);
}

// Scopes must end in the reverse order of their start, because the destructor drops the last entry
// without looking at which dialog it is. Copying is barred, as a copy would pop an entry it never
// pushed.
class ModalLoopScope {
public:
    explicit ModalLoopScope(HWND dialog) {
        t_modalDialogs.push_back(dialog);
        if (!t_modalKeysHook)
            t_modalKeysHook = SetWindowsHookExW(WH_GETMESSAGE, ModalKeysHook, nullptr,
                                                GetCurrentThreadId());
    }
    ~ModalLoopScope() {
        t_modalDialogs.pop_back();
        if (t_modalDialogs.empty() && t_modalKeysHook) {
            UnhookWindowsHookEx(t_modalKeysHook);
            t_modalKeysHook = nullptr;
        }
    }
    ModalLoopScope(const ModalLoopScope&) = delete;
    ModalLoopScope& operator=(const ModalLoopScope&) = delete;
};

// Average letter width and line height of the application font, neither below 1. The 52 letters
// are averaged with rounding: a total width of 338 gives 338 / 26 = 13, then (13 + 1) / 2 = 7,
// where the exact average is 6.5. The fixed 6 by 13 stays when Qt is not active.
void BaseUnits(int* x, int* y) {
    *x = 6;
    *y = 13;
    if (!qtview::Active()) return;
    QFontMetrics metrics(QApplication::font());
    int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    *x = std::max(1, (width / 26 + 1) / 2);
    *y = std::max(1, metrics.height());
}

// Messages whose answer is the dialog procedure's own return value.
bool DirectAnswer(UINT msg) {
    return msg == WM_INITDIALOG || msg == WM_CTLCOLORSTATIC || (msg >= 0x0132 && msg <= 0x0138) ||
           msg == WM_GETDLGCODE;
}

// The state must exist before DefDlgProcW sees the first message and must outlast the last one, so
// it is added ahead of the call and erased after it.
LRESULT DialogWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        DialogState state;
        state.proc = t_creatingProc;
        t_creatingProc = nullptr;
        BaseUnits(&state.baseX, &state.baseY);
        Dialogs()[hwnd] = state;
        // DefDlgProcW reads the procedure from this window slot on each message, so a program that
        // replaces the slot's value changes the procedure in use.
        SetWindowLongPtrW(hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(state.proc));
    }
    LRESULT result = DefDlgProcW(hwnd, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) Dialogs().erase(hwnd);
    return result;
}

// Four horizontal units make one base width and eight vertical units one base height. Multiplying
// first keeps the precision: 50 units at base 6 are 300 / 4 = 75 pixels, and 14 units at base 13
// are 182 / 8 = 22, the fraction dropped.
int PixelsX(const DialogState& s, int units) { return units * s.baseX / 4; }
int PixelsY(const DialogState& s, int units) { return units * s.baseY / 8; }

// Shown and enabled.
bool Usable(HWND control) {
    auto style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// Looks at the window's own style bits only. Controls inside a hidden or disabled control parent
// are left out earlier, by CollectControls.
bool CanTakeFocus(HWND hwnd) {
    return (static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)) & WS_TABSTOP) && Usable(hwnd);
}

// The controls of the dialog in tab order, entering child dialogs that act as part of it.
void CollectControls(HWND parent, std::vector<HWND>& out) {
    // A control parent is replaced by its contents and never listed itself; if it is hidden or
    // disabled, everything in it is skipped. Plain controls are listed whatever their state, so
    // callers have to test them with Usable or CanTakeFocus.
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_EXSTYLE));
        if (exStyle & WS_EX_CONTROLPARENT) {
            if (Usable(child)) CollectControls(child, out);
        } else {
            out.push_back(child);
        }
    }
}

// Tab crosses the dialogs nested as parts of a dialog (control parents): it runs through the
// controls of the outermost one.
HWND OutermostControlParent(HWND dialog) {
    HWND root = dialog;
    // Climbs only while the window is a child, is marked as a control parent and has a parent. An
    // ordinary top-level dialog is therefore its own root.
    while ((GetWindowLongPtrW(root, GWL_STYLE) & WS_CHILD) &&
           (static_cast<DWORD>(GetWindowLongPtrW(root, GWL_EXSTYLE)) & WS_EX_CONTROLPARENT) &&
           GetParent(root))
        root = GetParent(root);
    return root;
}

// The arrow keys stop at the controls of the group a user can work: tab stops and buttons (the
// radio buttons after a group's first), not labels or progress bars.
HWND NextGroupStop(HWND dialog, HWND control, bool back) {
    if (!dialog || !control) return nullptr;
    HWND next = control;
    // The limit ends the walk should the group's order circle among labels without coming back to
    // the starting control. Coming back to it returns the control itself, meaning there is no
    // other stop.
    for (int step = 0; step < 64; ++step) {
        next = GetNextDlgGroupItem(dialog, next, back ? TRUE : FALSE);
        if (!next || next == control) return next;
        if ((GetWindowLongPtrW(next, GWL_STYLE) & WS_TABSTOP) ||
            (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON))
            return next;
    }
    return nullptr;
}

std::wstring TextOf(HWND control) {
    // One extra character leaves room for the terminator; the resize then cuts the string to what
    // was really copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Labels (statics, group boxes) name the control after them.
bool IsLabel(HWND control, LRESULT code) {
    if (code & DLGC_STATIC) return true;
    // A group box reports itself as a button, so its style type has to tell it from one that can
    // be pressed.
    return (code & DLGC_BUTTON) &&
           (static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE)) & BS_TYPEMASK) == BS_GROUPBOX;
}

// The access key of a dialog control, pressed with Alt: a label's gives the focus to the control
// after it, a push button's clicks it, a check box's or radio button's focuses and clicks it.
// False when no usable label or button of the dialog has it.
bool PressAccessKey(HWND root, const MSG& msg) {
    // The first match in tab order wins when several controls share a key.
    std::vector<HWND> controls;
    CollectControls(root, controls);
    for (auto it = controls.begin(); it != controls.end(); ++it) {
        HWND control = *it;
        if (!Usable(control)) continue;
        const LRESULT code = SendMessageW(control, WM_GETDLGCODE, 0, 0);
        // Other kinds, such as edits, are passed over, so an ampersand in their contents is not
        // taken for an access key.
        if (!(code & (DLGC_STATIC | DLGC_BUTTON))) continue;
        // A static with this style shows its ampersands as plain text, so it has no access key.
        if ((code & DLGC_STATIC) &&
            (static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE)) & SS_NOPREFIX))
            continue;
        if (!PressesAccessKey(TextOf(control), msg.wParam, msg.lParam)) continue;
        if (IsLabel(control, code)) {
            // Further labels and unusable controls are stepped over. If nothing usable follows,
            // the focus stays where it is, yet the key still counts as handled.
            auto next = std::find_if(it + 1, controls.end(), [](HWND c) {
                return Usable(c) && !IsLabel(c, SendMessageW(c, WM_GETDLGCODE, 0, 0));
            });
            if (next != controls.end()) SetFocus(*next);
        } else {
            // A push button is clicked without moving the focus to it; a check box or radio button
            // takes the focus first.
            if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) SetFocus(control);
            SendMessageW(control, BM_CLICK, 0, 0);
        }
        return true;
    }
    return false;
}

// Screen coordinates turned into those of the parent's client area, so that places before and
// after fitting can be compared with the client rectangle.
RECT PlaceInParent(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The template's controls take the room their texts need; a top-level dialog grows so that a
// grown control keeps the distance to the right and bottom edges that the template gave it, up
// to a dialog's usual margin.
void FitControlsToTexts(HWND dialog, const DialogState& units, bool topLevel) {
    // At base width 6 the margin is 7 * 6 / 4 = 10 pixels. In a client area 300 wide, a control
    // whose right edge moves from 260 to 320 had a gap of 40; that is capped at 10, so the dialog
    // needs 330.
    constexpr int kMargin = 7;  // dialog units
    RECT client{};
    GetClientRect(dialog, &client);
    LONG right = client.right, bottom = client.bottom;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const RECT before = PlaceInParent(child);
        if (!qtcontrol::FitToText(child)) continue;
        const RECT after = PlaceInParent(child);
        // A control that already reached past the edge in the template does not widen the dialog.
        if (after.right > before.right && before.right <= client.right)
            right = std::max(right, after.right + std::min<LONG>(client.right - before.right,
                                                                 PixelsX(units, kMargin)));
        if (after.bottom > before.bottom && before.bottom <= client.bottom)
            bottom = std::max(bottom, after.bottom + std::min<LONG>(client.bottom - before.bottom,
                                                                    PixelsY(units, kMargin)));
    }
    if (topLevel && (right > client.right || bottom > client.bottom))
        SetWindowPos(dialog, nullptr, 0, 0, right, bottom,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void RegisterDialogClass() {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = DialogWndProc;
    // Room for the three pointer-sized slots a dialog window has: the message result, the dialog
    // procedure and the program's own value.
    wc.cbWndExtra = 3 * static_cast<int>(sizeof(LONG_PTR));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = WC_DIALOG;
    RegisterClassExW(&wc);
}

// Asks the dialog procedure first and falls back to the default behaviour when it returns 0. The
// procedure is not called for WM_NCCREATE.
LRESULT DefDlgProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    DialogState* state = StateOf(hwnd);
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hwnd, DWLP_DLGPROC));
    if (proc && msg != WM_NCCREATE) {
        // Cleared before each call, so that a procedure which handles a message without setting a
        // result answers 0 and not the value left by an earlier message.
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, 0);
        INT_PTR handled = proc(hwnd, msg, wParam, lParam);
        if (handled) {
            if (DirectAnswer(msg)) return handled;
            // The procedure may have destroyed the window, and then its result slot can no longer
            // be read.
            return IsWindow(hwnd) ? GetWindowLongPtrW(hwnd, DWLP_MSGRESULT) : 0;
        }
        // FALSE reaches CreateDialogIndirectParamW, which then leaves the focus alone. Without a
        // procedure the answer below is TRUE and the first tab stop gets the focus.
        if (msg == WM_INITDIALOG) return FALSE;
    }
    switch (msg) {
    case WM_INITDIALOG: return TRUE;
    case WM_CLOSE: {
        // Closing acts as pressing Cancel, so a disabled Cancel button keeps the dialog open. With
        // no such button the command is still posted, with a null control.
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        if (!cancel || IsWindowEnabled(cancel))
            PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case DM_GETDEFID: {
        // An id set with DM_SETDEFID wins; setting 0 returns to searching for the first control
        // that reports itself as the default push button.
        if (state && state->defId) return MAKELONG(static_cast<WORD>(state->defId), DC_HASDEFID);
        std::vector<HWND> controls;
        CollectControls(hwnd, controls);
        for (HWND c : controls)
            if (SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
                return MAKELONG(static_cast<WORD>(GetDlgCtrlID(c)), DC_HASDEFID);
        return 0;
    }
    case DM_SETDEFID:
        if (state) state->defId = static_cast<int>(wParam);
        return TRUE;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

HWND CreateDialogIndirectParamW(HINSTANCE module, const DialogTemplate* dialog, HWND parent,
                                DLGPROC proc, LPARAM param) {
    if (!dialog) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    RegisterWindowClasses();
    int baseX, baseY;
    BaseUnits(&baseX, &baseY);
    DialogState units;
    units.baseX = baseX;
    units.baseY = baseY;
    // The window stays hidden until its controls exist, are fitted and WM_INITDIALOG has run; the
    // template's visible flag is applied at the end.
    DWORD style = dialog->style & ~WS_VISIBLE;
    DWORD exStyle = dialog->exStyle;
    if (dialog->style & DS_CONTROL) exStyle |= WS_EX_CONTROLPARENT;
    int x = PixelsX(units, dialog->x), y = PixelsY(units, dialog->y);
    int cx = PixelsX(units, dialog->cx), cy = PixelsY(units, dialog->cy);
    // A top-level dialog's template position counts from the corner of the owner's root window,
    // unless it is centred: an owner at 100 that is 800 wide puts a 300 wide dialog at 100 + 250 =
    // 350. A child dialog keeps its parent and its coordinates.
    if (!(style & WS_CHILD) && parent) {
        RECT owner;
        if (GetWindowRect(GetAncestor(parent, GA_ROOT), &owner)) {
            x += owner.left;
            y += owner.top;
            if (dialog->style & DS_CENTER) {
                x = owner.left + ((owner.right - owner.left) - cx) / 2;
                y = owner.top + ((owner.bottom - owner.top) - cy) / 2;
            }
        }
        parent = GetAncestor(parent, GA_ROOT);
    }
    t_creatingProc = proc;
    HWND hwnd = CreateWindowExW(exStyle, WC_DIALOG, dialog->caption ? dialog->caption : L"", style,
                                x, y, cx, cy, parent, nullptr, module, nullptr);
    // Needed when creation fails before WM_NCCREATE takes the procedure; otherwise the next dialog
    // window could pick it up.
    t_creatingProc = nullptr;
    if (!hwnd) return nullptr;
    for (int i = 0; i < dialog->itemCount; ++i) {
        const DialogItemTemplate& item = dialog->items[i];
        HWND control = CreateWindowExW(
            item.exStyle, item.className, item.text ? item.text : L"", item.style | WS_CHILD,
            PixelsX(units, item.x), PixelsY(units, item.y), PixelsX(units, item.cx),
            PixelsY(units, item.cy), hwnd,
            reinterpret_cast<HMENU>(static_cast<std::intptr_t>(item.id)), module, nullptr);
        // A dialog is created whole or not at all: one failed control takes down the window and
        // the controls made so far.
        if (!control) {
            DestroyWindow(hwnd);
            return nullptr;
        }
    }
    // Done before WM_INITDIALOG, so the procedure finds the controls at their fitted sizes.
    FitControlsToTexts(hwnd, units, !(style & WS_CHILD));
    HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
    // The procedure may destroy the dialog while initialising, hence the checks before the focus
    // is set and before the window is shown or returned.
    if (SendMessageW(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) &&
        IsWindow(hwnd) && first)
        SetFocus(first);
    if (!IsWindow(hwnd)) return nullptr;
    if (dialog->style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

HWND CreateDialogParamW(HINSTANCE module, const wchar_t* name, HWND parent, DLGPROC proc,
                        LPARAM param) {
    const DialogTemplate* dialog = FindDialogTemplate(module, ResourceId(name));
    if (!dialog) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return CreateDialogIndirectParamW(module, dialog, parent, proc, param);
}

// Returns the value given to EndDialog, or -1 if the dialog could not be created or was destroyed
// without EndDialog.
INT_PTR DialogBoxIndirectParamW(HINSTANCE module, const DialogTemplate* dialog, HWND parent,
                                DLGPROC proc, LPARAM param) {
    HWND owner = GetAncestor(parent, GA_ROOT);
    HWND hwnd = CreateDialogIndirectParamW(module, dialog, owner, proc, param);
    if (!hwnd) return -1;
    // Remembered so that only an owner disabled here is enabled again. One that an outer modal
    // dialog had already disabled stays that way.
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled) EnableWindow(owner, FALSE);
    DialogState* state = StateOf(hwnd);
    // EndDialog may already have been called from WM_INITDIALOG; such a dialog is not shown here.
    if (state && !state->ended) ShowWindow(hwnd, SW_SHOW);
    // A scripted answer ends the dialog before its loop starts. It is read as a decimal number,
    // and text that starts with no number gives 0.
    if (auto answer = uiscript::TakeAnswer("dialog")) {
        uiscript::LogQuestion("dialog", std::to_wstring(dialog->id));
        EndDialog(hwnd, static_cast<INT_PTR>(std::wcstol(answer->c_str(), nullptr, 10)));
    }
    ModalLoopScope modal(hwnd);
    RunModalLoop(
        [hwnd] {
            // Looked up afresh on each test, because the entry vanishes if the window is destroyed
            // during the loop.
            const DialogState* now = StateOf(hwnd);
            return !now || now->ended;
        },
        [hwnd](MSG* msg) { return IsDialogMessageW(hwnd, msg) != FALSE; });
    state = StateOf(hwnd);
    INT_PTR result = state && state->ended ? state->result : -1;
    // The owner is enabled before the dialog goes. On Windows the other order can pass the
    // activation to another program's window, as a disabled owner cannot take it.
    if (ownerWasEnabled && IsWindow(owner)) EnableWindow(owner, TRUE);
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    return result;
}

INT_PTR DialogBoxParamW(HINSTANCE module, const wchar_t* name, HWND parent, DLGPROC proc,
                        LPARAM param) {
    const DialogTemplate* dialog = FindDialogTemplate(module, ResourceId(name));
    if (!dialog) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    return DialogBoxIndirectParamW(module, dialog, parent, proc, param);
}

// Only marks and hides the dialog, so the procedure can go on using the window after this call. A
// modeless dialog is not destroyed by it. Called twice, the later result stands.
BOOL EndDialog(HWND hwnd, INT_PTR result) {
    DialogState* state = StateOf(hwnd);
    if (!state) return FALSE;
    state->ended = true;
    state->result = result;
    ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> controls;
    CollectControls(dialog, controls);
    std::vector<HWND> stops;
    for (HWND c : controls)
        if (CanTakeFocus(c)) stops.push_back(c);
    if (stops.empty()) return nullptr;
    auto it = std::find(stops.begin(), stops.end(), control);
    // With no current stop, as when the creator passes null, the search starts at the first stop,
    // or at the last when going back.
    if (it == stops.end()) return previous ? stops.back() : stops.front();
    auto index = static_cast<std::size_t>(it - stops.begin());
    // Adding the size first keeps the unsigned index from going below zero: of three stops, back
    // from index 0 gives (0 + 3 - 1) % 3 = 2, the last.
    if (previous) return stops[(index + stops.size() - 1) % stops.size()];
    return stops[(index + 1) % stops.size()];
}

// TRUE means the message is used up, including when it was merely dispatched from here, so the
// caller must not dispatch it again. FALSE is for messages of windows outside the dialog and for
// invalid arguments.
BOOL IsDialogMessageW(HWND dialog, MSG* msg) {
    if (!msg || !IsWindow(dialog)) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    if (msg->message == WM_KEYDOWN) {
        // The control is given the key message itself, so it can claim some keys and leave others.
        // A claimed key breaks out of the switch and is dispatched to the control below.
        LRESULT code = SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam,
                                    reinterpret_cast<LPARAM>(msg));
        bool wantsAll = code & DLGC_WANTALLKEYS;
        switch (static_cast<int>(msg->wParam)) {
        case VK_TAB:
            if (wantsAll || (code & DLGC_WANTTAB)) break;
            {
                bool back = qtview::KeyModifiers(msg->lParam) & MK_SHIFT;
                if (HWND next = GetNextDlgTabItem(OutermostControlParent(dialog), GetFocus(),
                                                  back ? TRUE : FALSE)) {
                    // Focus moved with the keyboard shows its frame from now on, as after Tab in
                    // any dialog; without it the user cannot see where the focus went.
                    if (QWidget* widget = qtview::WidgetOf(next))
                        widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
                    SetFocus(next);
                }
            }
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (wantsAll || (code & DLGC_WANTARROWS)) break;
            const bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
            HWND focus = GetFocus();
            // The group is searched in the focused control's direct parent, which may be a dialog
            // nested in this one. If the focus is outside the dialog there is no next stop and the
            // key goes to the control.
            HWND next = NextGroupStop(focus && IsChild(dialog, focus) ? GetParent(focus) : nullptr,
                                      focus, back);
            if (!next) break;
            SetFocus(next);
            // A radio button reached this way is chosen, as a click would choose it.
            if (next != msg->hwnd && (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
                SendMessageW(next, BM_CLICK, 0, 0);
            return TRUE;
        }
        case VK_ESCAPE:
            if (wantsAll) break;
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
            return TRUE;
        case VK_RETURN: {
            if (wantsAll) break;
            // A focused push button takes Enter ahead of the default button; with neither, the
            // command is IDOK.
            int id = IDOK;
            HWND focus = GetFocus();
            if (focus && (SendMessageW(focus, WM_GETDLGCODE, 0, 0) &
                          (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
                id = GetDlgCtrlID(focus);
            } else {
                LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
                if (HIWORD(static_cast<std::uintptr_t>(def)) == DC_HASDEFID)
                    id = LOWORD(static_cast<std::uintptr_t>(def));
            }
            HWND button = GetDlgItem(dialog, id);
            // A disabled button swallows the key: no command is sent and the control does not see
            // it either.
            if (button && !IsWindowEnabled(button)) return TRUE;
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                         reinterpret_cast<LPARAM>(button));
            return TRUE;
        }
        default: break;
        }
    }
    // A key held with Alt that is none of the dialog's access keys goes on to its control, which
    // types nothing.
    if (msg->message == WM_SYSKEYDOWN && PressAccessKey(OutermostControlParent(dialog), *msg))
        return TRUE;
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}

// Searches direct children only, not nested dialogs. When ids repeat, the first child in window
// order is found.
HWND GetDlgItem(HWND dialog, int id) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgCtrlID(child) == id) return child;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) { return static_cast<int>(GetWindowLongPtrW(hwnd, GWLP_ID)); }

BOOL SetDlgItemTextW(HWND dialog, int id, const wchar_t* text) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowTextW(item, text) : FALSE;
}

// A missing item leaves an empty string in the buffer, so the caller can read it without checking
// the result.
UINT GetDlgItemTextW(HWND dialog, int id, wchar_t* buffer, int size) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        if (buffer && size > 0) buffer[0] = L'\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(item, buffer, size));
}

// The 0 for a missing item cannot be told from a control that answers 0.
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageW(item, msg, wParam, lParam) : 0;
}

// TRUE says only that the item exists, not that it took the check state.
BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return FALSE;
    SendMessageW(item, BM_SETCHECK, check, 0);
    return TRUE;
}

// A missing item counts as unchecked.
UINT IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0));
}

// Converts dialog units to pixels in place with this dialog's own base units. For a window that is
// no dialog the rectangle is left untouched.
BOOL MapDialogRect(HWND dialog, RECT* rect) {
    DialogState* state = StateOf(dialog);
    if (!state || !rect) return FALSE;
    rect->left = PixelsX(*state, rect->left);
    rect->right = PixelsX(*state, rect->right);
    rect->top = PixelsY(*state, rect->top);
    rect->bottom = PixelsY(*state, rect->bottom);
    return TRUE;
}
