// Window records: classes, creation and destruction, window longs, text and state.

#include "platform/win_user.h"

#include "platform/program_log.h"
#include "platform/wide_text.h"
#include "platform/win_error.h"
#include "platform/win_sync.h"
#include "platform/win_window.h"
#include "platform/window_core_state.h"
#include "platform/window_sharing_internal.h"
#include "platform/window_view.h"
#include "platform/wnd_proc_thunk_table.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <cwctype>
#include <exception>

namespace wincore {
namespace {

// Null while no display is attached. Notices go through one load into a local, so the pointer that
// was tested is the pointer that is called even if SetWindowView swaps it in between. Nothing here
// deletes the view.
std::atomic<IWindowView*> g_view{nullptr};

// Folds a class name to its key in state.classes, so "Static" and "STATIC" are one class. Null
// gives an empty string.
std::wstring Lower(const wchar_t* text) {
    std::wstring out;
    for (; text && *text; ++text)
        out.push_back(static_cast<wchar_t>(std::towlower(static_cast<wint_t>(*text))));
    return out;
}

// A pointer value below 0x10000 is an atom passed in the name's place, not an address, so this
// test must come before the text is read. Null passes it too, which is why callers check for null
// first.
bool IsAtom(const wchar_t* name) { return reinterpret_cast<std::uintptr_t>(name) < 0x10000; }

// Under the lock.
std::shared_ptr<ClassRecord> FindClass(CoreState& state, const wchar_t* name) {
    assert(state.lock.HeldByThisThread());
    if (!name) return nullptr;
    if (IsAtom(name)) {
        auto atom = static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
        // The map is keyed by name, so an atom has to be searched for entry by entry.
        for (auto& [key, cls] : state.classes)
            if (cls->atom == atom) return cls;
        return nullptr;
    }
    auto it = state.classes.find(Lower(name));
    return it == state.classes.end() ? nullptr : it->second;
}

// The caller must have ruled out a class of the same name: emplace would keep the old entry while
// this still returned the new atom.
ATOM AddClass(CoreState& state, const WNDCLASSEXW& wc) {
    auto cls = std::make_shared<ClassRecord>();
    cls->name = wc.lpszClassName;
    if (wc.lpszMenuName && !IsAtom(wc.lpszMenuName)) cls->menuName = wc.lpszMenuName;
    cls->atom = state.nextAtom++;
    cls->wc = wc;
    // The copied structure still points at the caller's strings, which may go away after
    // registration. It is pointed at the record's own copies, which stay put because the record is
    // on the heap and shared. A menu given as a number is left as it came.
    cls->wc.lpszClassName = cls->name.c_str();
    if (!cls->menuName.empty()) cls->wc.lpszMenuName = cls->menuName.c_str();
    state.classes.emplace(Lower(wc.lpszClassName), cls);
    return cls->atom;
}

// Under the lock.
std::shared_ptr<WindowRecord> LookupLocked(CoreState& state, HWND hwnd) {
    assert(state.lock.HeldByThisThread());
    auto* record = state.windows.Find(reinterpret_cast<std::uintptr_t>(hwnd));
    // A stale handle answers null without setting an error; Lookup is the variant that sets one.
    if (!record || !(*record)->alive) return nullptr;
    return *record;
}

// Under the lock: the handle dies at once, the record lives on while a call still holds it.
void RemoveRecord(CoreState& state, WindowRecord& record) {
    assert(state.lock.HeldByThisThread());
    // Cleared first, so that from here on LookupLocked refuses the window even for code that still
    // holds the record.
    record.alive = false;
    // Balances the increment in CreateWindowExW; UnregisterClassW refuses a class while this count
    // is above zero.
    record.cls->windows--;
    if (state.foreground == record.hwnd) state.foreground = nullptr;
    if (auto parent = LookupLocked(state, record.parent)) {
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), record.hwnd), siblings.end());
    }
    auto keep = state.windows.Remove(reinterpret_cast<std::uintptr_t>(record.hwnd));
}

// Called while the state is being made, before another thread can see it, so no lock is taken. It
// must use the state passed in: calling State() here would re-enter the initialisation of its
// static.
void EnsureSystemClasses(CoreState& state) {
    for (const wchar_t* name : {L"Message", L"STATIC"}) {
        WNDCLASSEXW wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = name;
        AddClass(state, wc);
    }
}

// Reads the class name through the record, not the handle, so it also works when the procedure
// destroyed its window before it failed.
void ReportProcFailure(const WindowRecord& record, UINT msg, const char* what) {
    ReportToProgramLog(log_component::kWindows,
                       "the procedure of a \"%s\" window failed on message 0x%04x: %s",
                       PlatformWideToUtf8(record.cls->name).c_str(), msg, what);
}

void FinishDestroy(const std::shared_ptr<WindowRecord>& record) {
    CoreState& state = State();
    {
        std::lock_guard lock(state.lock);
        // Creation and destruction can both arrive here for one window. Only the first call
        // counts; a second would lower the class's window count twice.
        if (!record->alive) return;
        RemoveRecord(state, *record);
    }
    // The queue and the view are told after the lock is released and the handle is dead, so a view
    // that asks IsWindow from Destroyed gets FALSE.
    ForgetWindow(*record->queue, record->hwnd);
    if (IWindowView* view = g_view.load()) view->Destroyed(record->hwnd);
}

// WM_DESTROY top-down, WM_NCDESTROY bottom-up; owned windows go before their owner.
void DestroyTree(const std::shared_ptr<WindowRecord>& record) {
    CoreState& state = State();
    std::vector<HWND> owned;
    {
        std::lock_guard lock(state.lock);
        // Set before any message goes out: a procedure that calls DestroyWindow on this window
        // again gets TRUE at once instead of starting a second teardown.
        record->destroying = true;
        // Handles are only collected here. Destroying them runs procedures and removes entries
        // from this table, which must not happen during the walk or under the lock.
        state.windows.ForEach([&](const std::shared_ptr<WindowRecord>& other) {
            if (other->alive && other->owner == record->hwnd) owned.push_back(other->hwnd);
        });
    }
    for (HWND hwnd : owned) DestroyWindow(hwnd);
    SendMessageW(record->hwnd, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    {
        std::lock_guard lock(state.lock);
        // Copied after WM_DESTROY, so children the procedure removed or added by then are
        // accounted for. A copy is needed because RemoveRecord takes each child out of the
        // parent's list.
        children = record->children;
    }
    for (HWND child : children) {
        // Looked up afresh, since the teardown of one child may already have destroyed a sibling.
        // For a parent A with child B the order is A WM_DESTROY, B WM_DESTROY, B WM_NCDESTROY, A
        // WM_NCDESTROY.
        auto childRecord = Lookup(child);
        if (childRecord && !childRecord->destroying) DestroyTree(childRecord);
    }
    // Sent while the handle is still valid, so the procedure can reach its window longs one last
    // time to free what it stored there.
    SendMessageW(record->hwnd, WM_NCDESTROY, 0, 0);
    FinishDestroy(record);
}

}  // namespace

CoreState& State() {
    // The language runs this initialiser once even when several threads arrive together, and the
    // system classes are in place before any caller gets the state.
    static CoreState* state = [] {
        auto* made = new CoreState;  // lives for the whole process: threads may end after main
        EnsureSystemClasses(*made);
        return made;
    }();
    return *state;
}

// Takes the lock itself, so code that already holds it uses LookupLocked. The shared pointer keeps
// the record in memory after the lock is released, but the window may be destroyed meanwhile; a
// step that depends on it being alive has to look again under the lock.
std::shared_ptr<WindowRecord> Lookup(HWND hwnd) {
    CoreState& state = State();
    std::lock_guard lock(state.lock);
    auto record = LookupLocked(state, hwnd);
    if (!record) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return record;
}

LRESULT CallCurrentProc(const std::shared_ptr<WindowRecord>& record, UINT msg, WPARAM wParam,
                        LPARAM lParam) {
    LONG_PTR proc;
    {
        // The procedure is read anew for each message, so a replacement through SetWindowLongPtrW
        // works from the next one. The lock is dropped before the call because the procedure may
        // call back into any function here.
        std::lock_guard lock(State().lock);
        proc = record->proc;
    }
    // Procedures run inside Qt's event handlers and the core's own frames, which an exception must
    // not cross: the message fails (answers 0) and the error is reported.
    try {
        return CallWindowProcW(reinterpret_cast<WNDPROC>(proc), record->hwnd, msg, wParam, lParam);
    } catch (const std::exception& error) {
        ReportProcFailure(*record, msg, error.what());
    } catch (...) {
        ReportProcFailure(*record, msg, "an exception of an unknown type");
    }
    return 0;
}

// Drops the windows of a thread without running their procedures: no WM_DESTROY or WM_NCDESTROY is
// sent and the view is not told.
void AbandonThreadWindows(DWORD threadId) {
    CoreState& state = State();
    std::lock_guard lock(state.lock);
    // Collected first so the table does not change during its walk. The vector also keeps each
    // record in memory while RemoveRecord works on it.
    std::vector<std::shared_ptr<WindowRecord>> abandoned;
    state.windows.ForEach([&](const std::shared_ptr<WindowRecord>& record) {
        if (record->alive && record->threadId == threadId) abandoned.push_back(record);
    });
    for (auto& record : abandoned) RemoveRecord(state, *record);
}

}  // namespace wincore

using namespace wincore;

// Only stores the pointer. Windows that already exist are not announced to the new view, so it
// should be set before the first window is created. Null turns the notices off.
void SetWindowView(IWindowView* view) { g_view = view; }
IWindowView* GetWindowView() { return g_view.load(); }

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
    // The order matters: null and atom values are ruled out before the first character is read. A
    // negative cbWndExtra would turn into a huge size when CreateWindowExW allocates the extra
    // bytes.
    if (!wc || !wc->lpszClassName || IsAtom(wc->lpszClassName) || !*wc->lpszClassName ||
        !wc->lpfnWndProc || wc->cbWndExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    CoreState& state = State();
    // The lock spans the search and the insertion, so two threads cannot both register the same
    // name.
    std::lock_guard lock(state.lock);
    if (FindClass(state, wc->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    return AddClass(state, *wc);
}

BOOL UnregisterClassW(const wchar_t* className, HINSTANCE) {
    CoreState& state = State();
    std::lock_guard lock(state.lock);
    auto cls = FindClass(state, className);
    if (!cls) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (cls->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    // Erased by the stored name, because className may have been an atom. Windows cannot be left
    // behind: the count above was zero and the lock is still held.
    state.classes.erase(Lower(cls->name.c_str()));
    return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE, const wchar_t* className, WNDCLASSEXW* wc) {
    CoreState& state = State();
    std::lock_guard lock(state.lock);
    // The name pointers in the structure handed out point into the class record, so they are good
    // only while the class stays registered.
    auto cls = FindClass(state, className);
    if (!cls || !wc) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *wc = cls->wc;
    return TRUE;
}

int GetClassNameW(HWND hwnd, wchar_t* buffer, int size) {
    auto record = Lookup(hwnd);
    if (!record || !buffer || size <= 0) return 0;
    // Read without the lock: the record keeps its class alive, and the name does not change after
    // AddClass.
    const std::wstring& name = record->cls->name;
    // One place is kept for the terminator. With size 4, "STATIC" gives n = 3 and the buffer holds
    // "STA". The result does not count the terminator.
    int n = std::min<int>(size - 1, static_cast<int>(name.size()));
    std::wmemcpy(buffer, name.data(), static_cast<std::size_t>(n));
    buffer[n] = L'\0';
    return n;
}

HWND CreateWindowExW(DWORD exStyle, const wchar_t* className, const wchar_t* windowName,
                     DWORD style, int x, int y, int width, int height, HWND parent, HMENU menu,
                     HINSTANCE instance, void* param) {
    // The record is filled in and entered under one lock, so no other thread finds it half made.
    // After that the lock is free and the CBT hook, WM_NCCREATE, the view and WM_CREATE follow in
    // this order; a refusal by the hook or by either message ends the creation with null.
    CoreState& state = State();
    auto queue = CurrentQueue();
    auto record = std::make_shared<WindowRecord>();
    {
        std::lock_guard lock(state.lock);
        record->cls = FindClass(state, className);
        if (!record->cls) {
            SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
            return nullptr;
        }
        if (parent == HWND_MESSAGE) {
            // Neither parent nor owner is stored. The flag keeps the window out of EnumWindows and
            // FindLocalWindow and stops SetForegroundWindow from taking it.
            record->messageOnly = true;
        } else if (parent) {
            if (!LookupLocked(state, parent)) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            // The one parent argument has two meanings: with WS_CHILD it is the parent, otherwise
            // the owner. At most one of the two fields is set, which GetParent relies on.
            if (style & WS_CHILD) {
                record->parent = parent;
            } else {
                // An owner is a top-level window: a child named as one stands for its top-level
                // window.
                auto owner = LookupLocked(state, parent);
                // Climbs to the first window without WS_CHILD. For a dialog created over a button
                // in a panel in a frame, the walk goes button, panel, frame, and the frame becomes
                // the owner.
                while (owner->style & WS_CHILD) {
                    auto up = LookupLocked(state, owner->parent);
                    if (!up) break;
                    owner = up;
                }
                record->owner = owner->hwnd;
            }
        } else if (style & WS_CHILD) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // Failures up to the check below leave nothing to undo: the class count and the parent's
        // child list are touched only later.
        record->hwnd = reinterpret_cast<HWND>(state.windows.Add(record));
        if (!record->hwnd) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        record->queue = queue;
        // Ties the window to the creating thread, the only one DestroyWindow accepts for it.
        record->threadId = queue->threadId;
        // Records creation order; EnumWindows and FindLocalWindow sort and choose by it instead of
        // relying on the table's order.
        record->serial = state.nextSerial++;
        // Copied from the class, so replacing the procedure of one window leaves its siblings
        // alone.
        record->proc = reinterpret_cast<LONG_PTR>(record->cls->wc.lpfnWndProc);
        record->instance = instance;
        record->style = style;
        record->exStyle = exStyle;
        // For a child the menu argument carries its control id. For other windows it is not kept,
        // though the CREATESTRUCTW below still passes it on.
        record->id = (style & WS_CHILD) ? reinterpret_cast<LONG_PTR>(menu) : 0;
        // Zeroed bytes, reached by offset through GetWindowLongPtrW and SetWindowLongPtrW.
        record->extra.assign(static_cast<std::size_t>(record->cls->wc.cbWndExtra), 0);
        record->rect = PlacedRect(x, y, width, height);
        // The rectangle ShowWindow goes back to when a maximised window is restored.
        record->normalRect = record->rect;
        record->cls->windows++;
        if (auto parentRecord = LookupLocked(state, record->parent))
            parentRecord->children.push_back(record->hwnd);
    }
    HWND hwnd = record->hwnd;
    // Holds the arguments as the caller gave them: hwndParent may be a child whose top-level
    // window became the owner, and the position is the one before PlacedRect.
    CREATESTRUCTW cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    CBT_CREATEWNDW cbt;
    cbt.lpcs = &cs;
    // The creation is refused only when the answer is nonzero and this flag was set as well.
    bool hooked = false;
    if (CallHooks(WH_CBT, HCBT_CREATEWND, reinterpret_cast<WPARAM>(hwnd),
                  reinterpret_cast<LPARAM>(&cbt), &hooked) &&
        hooked) {
        // No message has gone out yet, so the record is simply removed. The view hears Destroyed
        // for a window it was never told was Created, and has to accept a handle it does not know.
        FinishDestroy(record);
        return nullptr;
    }
    if (!SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        // The procedure may have destroyed the window itself before answering 0; then there is
        // nothing left to take down.
        if (IsWindow(hwnd)) {
            SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
            FinishDestroy(record);
        }
        return nullptr;
    }
    // Told before WM_CREATE, so that children created in that handler reach the view after their
    // parent.
    if (IWindowView* view = g_view.load()) view->Created(hwnd, cs);
    if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        // By now the view knows the window and it may have children, so it goes through the full
        // teardown.
        DestroyWindow(hwnd);
        return nullptr;
    }
    // A procedure can destroy its window during WM_CREATE and still answer 0; the caller must not
    // get a dead handle.
    return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
    auto record = Lookup(hwnd);
    if (!record) return FALSE;
    if (record->threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The teardown is already under way, further up this thread's stack.
    if (record->destroying) return TRUE;
    bool hooked = false;
    if (CallHooks(WH_CBT, HCBT_DESTROYWND, reinterpret_cast<WPARAM>(hwnd), 0, &hooked) && hooked)
        return FALSE;
    DestroyTree(record);
    return TRUE;
}

// A plain question: unlike Lookup it leaves the last error alone.
BOOL IsWindow(HWND hwnd) {
    CoreState& state = State();
    std::lock_guard lock(state.lock);
    return LookupLocked(state, hwnd) ? TRUE : FALSE;
}

BOOL IsWindowUnicode(HWND hwnd) { return IsWindow(hwnd); }

HWND GetParent(HWND hwnd) {
    auto record = Lookup(hwnd);
    if (!record) return nullptr;
    // Gives the parent of a child and the owner of any other window; GetOwnerWindow answers for
    // the owner alone.
    return record->parent ? record->parent : record->owner;
}

HWND GetOwnerWindow(HWND hwnd) {
    auto record = Lookup(hwnd);
    return record ? record->owner : nullptr;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
    // Sorted out first, since Lookup knows only the windows of this process's table.
    if (IsRemoteWindow(hwnd)) return GetRemoteWindowThreadProcessId(hwnd, processId);
    auto record = Lookup(hwnd);
    if (!record) return 0;
    if (processId) *processId = GetCurrentProcessId();
    return record->threadId;
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
    CoreState& state = State();
    std::lock_guard lock(state.lock);
    auto record = LookupLocked(state, hwnd);
    if (!record) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWLP_WNDPROC: return record->proc;
    case GWLP_USERDATA: return record->userData;
    case GWLP_ID: return record->id;
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(record->instance);
    case GWL_STYLE: return static_cast<LONG_PTR>(record->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(record->exStyle);
    default: break;
    }
    // The whole value must fit in the extra bytes. With 16 of them and an 8-byte LONG_PTR, index 8
    // is the last one accepted, as 9 + 8 exceeds 16. Negative indexes without a case above are
    // refused too.
    if (index < 0 || static_cast<std::size_t>(index) + sizeof(LONG_PTR) > record->extra.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    LONG_PTR value;
    // Copied bytewise because the offset need not be aligned for a LONG_PTR.
    std::memcpy(&value, record->extra.data() + index, sizeof value);
    return value;
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
    CoreState& state = State();
    std::lock_guard lock(state.lock);
    auto record = LookupLocked(state, hwnd);
    if (!record) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The old value may itself be 0. With the error cleared first, a caller can tell that from a
    // failure, which sets one.
    SetLastError(ERROR_SUCCESS);
    // Converts to the field's own type and returns what was there. Only the record changes: a new
    // style here sends no message and does not tell the view.
    auto swap = [value](auto& field) {
        LONG_PTR old = static_cast<LONG_PTR>(field);
        field = static_cast<std::remove_reference_t<decltype(field)>>(value);
        return old;
    };
    switch (index) {
    case GWLP_WNDPROC:
        // A null procedure is refused, which leaves the present one in place.
        if (!value) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        return swap(record->proc);
    case GWLP_USERDATA: return swap(record->userData);
    case GWLP_ID: return swap(record->id);
    case GWL_STYLE: return swap(record->style);
    case GWL_EXSTYLE: return swap(record->exStyle);
    default: break;
    }
    if (index < 0 || static_cast<std::size_t>(index) + sizeof(LONG_PTR) > record->extra.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    LONG_PTR old;
    std::memcpy(&old, record->extra.data() + index, sizeof old);
    std::memcpy(record->extra.data() + index, &value, sizeof value);
    return old;
}

BOOL SetWindowTextW(HWND hwnd, const wchar_t* text) {
    if (!IsWindow(hwnd)) return FALSE;
    // Sent as a message so that the window's own procedure can handle the text its own way;
    // DefWindowProcW stores it. Null text becomes an empty string.
    return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : L"")) ? TRUE
                                                                                          : FALSE;
}

int GetWindowTextW(HWND hwnd, wchar_t* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // Emptied first, so an unknown window leaves the caller with a valid empty string.
    buffer[0] = L'\0';
    auto record = Lookup(hwnd);
    if (!record) return 0;
    // Another thread's window is not asked (it may be busy): its stored text is read.
    if (record->threadId == GetCurrentThreadId())
        return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(size),
                                             reinterpret_cast<LPARAM>(buffer)));
    return static_cast<int>(DefWindowProcW(hwnd, WM_GETTEXT, static_cast<WPARAM>(size),
                                           reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND hwnd) {
    auto record = Lookup(hwnd);
    if (!record) return 0;
    if (record->threadId == GetCurrentThreadId())
        return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
    return static_cast<int>(DefWindowProcW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

HWND wincore::FindLocalWindow(const wchar_t* className, const wchar_t* windowName,
                              bool sharedOnly) {
    CoreState& state = State();
    std::lock_guard lock(state.lock);
    std::shared_ptr<WindowRecord> best;
    // Lowered once before the walk. Class names match in any case, window texts only exactly; a
    // null argument matches everything.
    std::wstring wanted = className && !IsAtom(className) ? Lower(className) : std::wstring();
    state.windows.ForEach([&](const std::shared_ptr<WindowRecord>& record) {
        if (!record->alive || record->messageOnly || (record->style & WS_CHILD)) return;
        if (className) {
            bool match = IsAtom(className)
                             ? record->cls->atom ==
                                   static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(className))
                             : Lower(record->cls->name.c_str()) == wanted;
            if (!match) return;
        }
        if (windowName && record->text != windowName) return;
        if (sharedOnly && !IsSharedWindow(record->hwnd)) return;
        // When several windows match, the one created first wins, whatever order the table is
        // walked in.
        if (!best || record->serial < best->serial) best = record;
    });
    return best ? best->hwnd : nullptr;
}

BOOL EnumWindows(BOOL (*proc)(HWND, LPARAM), LPARAM data) {
    if (!proc) return FALSE;
    // The callback runs on a sorted snapshot without the lock, so it may create or destroy
    // windows. New ones are not visited, and those that died meanwhile are skipped by the IsWindow
    // test.
    std::vector<std::pair<std::uint64_t, HWND>> windows;
    {
        CoreState& state = State();
        std::lock_guard lock(state.lock);
        state.windows.ForEach([&](const std::shared_ptr<WindowRecord>& record) {
            if (record->alive && !record->messageOnly && !(record->style & WS_CHILD))
                windows.emplace_back(record->serial, record->hwnd);
        });
    }
    std::sort(windows.begin(), windows.end());
    for (const auto& [serial, hwnd] : windows)
        if (IsWindow(hwnd) && !proc(hwnd, data)) break;
    return TRUE;
}

HWND FindWindowW(const wchar_t* className, const wchar_t* windowName) {
    // This process's own windows take precedence; other programs are searched only when none
    // matches.
    if (HWND local = FindLocalWindow(className, windowName, false)) return local;
    return FindRemoteWindow(className, windowName);
}

BOOL ShowWindow(HWND hwnd, int command) {
    BOOL wasVisible = FALSE;
    RECT before{}, after{};
    bool wasMaximized = false, maximized = false;
    {
        auto record = Lookup(hwnd);
        if (!record) return FALSE;
        bool visible = record->style & WS_VISIBLE;
        // Told before the change, and only when there is one.
        if (visible != (command != SW_HIDE))
            SendMessageW(hwnd, WM_SHOWWINDOW, command != SW_HIDE ? TRUE : FALSE, 0);
    }
    {
        CoreState& state = State();
        std::lock_guard lock(state.lock);
        // Looked up again because the WM_SHOWWINDOW handler may have destroyed the window.
        auto record = LookupLocked(state, hwnd);
        if (!record) return FALSE;
        wasVisible = (record->style & WS_VISIBLE) ? TRUE : FALSE;
        // Taken after that message, so a resize done by its handler is not counted as a result of
        // this command.
        before = record->rect;
        wasMaximized = record->maximized;
        switch (command) {
        case SW_HIDE: record->style &= ~WS_VISIBLE; break;
        // Minimising keeps WS_VISIBLE and the rectangle, so the size comparison further down finds
        // no change and no WM_SIZE follows.
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
            record->style |= WS_VISIBLE;
            record->minimized = true;
            break;
        case SW_SHOWMAXIMIZED:
            record->style |= WS_VISIBLE;
            record->minimized = false;
            MaximizeLocked(*record);
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
            record->style |= WS_VISIBLE;
            record->minimized = false;
            // Only leaving the maximised state restores the old rectangle; a window that was
            // merely minimised keeps the one it has.
            if (record->maximized) {
                record->maximized = false;
                record->rect = record->normalRect;
            }
            break;
        default: record->style |= WS_VISIBLE; break;
        }
        after = record->rect;
        maximized = record->maximized;
    }
    if (IWindowView* view = g_view.load()) view->Shown(hwnd, command);
    // Maximising and restoring size the window as SetWindowPos would.
    const bool sized = after.right - after.left != before.right - before.left ||
                       after.bottom - after.top != before.bottom - before.top;
    // A change of position alone sends nothing. A window restored from 1920 by 1080 to
    // 100,100–500,400 gets SIZE_RESTORED with 400 in the low word and 300 in the high word.
    if (sized || maximized != wasMaximized)
        SendMessageW(hwnd, WM_SIZE, maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
                     static_cast<LPARAM>(MAKELONG(static_cast<WORD>(after.right - after.left),
                                                  static_cast<WORD>(after.bottom - after.top))));
    // Reports whether the window was visible before, not whether the call succeeded.
    return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) {
    auto record = Lookup(hwnd);
    // Looks at the window's own style bit only; its parents are not consulted.
    return record && (record->style & WS_VISIBLE) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    // Needed because GetWindowLongPtrW answers 0 for a stale handle, which would read as a style
    // without WS_DISABLED.
    if (!IsWindow(hwnd)) return FALSE;
    return (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_DISABLED) ? FALSE : TRUE;
}

BOOL IsIconic(HWND hwnd) {
    CoreState& state = State();
    std::lock_guard lock(state.lock);
    auto record = LookupLocked(state, hwnd);
    return record && record->minimized ? TRUE : FALSE;
}

BOOL SetForegroundWindow(HWND hwnd) {
    CoreState& state = State();
    std::lock_guard lock(state.lock);
    auto record = LookupLocked(state, hwnd);
    if (!record || record->messageOnly) return FALSE;
    // Only noted in the shared state: no activation message is sent and the view is not told.
    state.foreground = hwnd;
    return TRUE;
}

HWND GetForegroundWindow() {
    CoreState& state = State();
    std::lock_guard lock(state.lock);
    // Checked again on reading, so a handle whose window has died is never handed out.
    return LookupLocked(state, state.foreground) ? state.foreground : nullptr;
}

BOOL AllowSetForegroundWindow(DWORD) { return TRUE; }

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!proc) return 0;
    // A thunk value stands for a stored handler and is not called as a function, so it must be
    // recognised before the plain call below. One without a handler falls back to the default
    // procedure.
    if (IsThunkValue(proc)) {
        WndProcThunk::Handler handler;
        if (!FindThunkHandler(proc, &handler)) return DefWindowProcW(hwnd, msg, wParam, lParam);
        return handler(hwnd, msg, wParam, lParam);
    }
    return proc(hwnd, msg, wParam, lParam);
}

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!hwnd) return 0;
    switch (msg) {
    // Stores the initial text without TextChanged, since the view hears of the window only later,
    // through Created. The TRUE is what lets CreateWindowExW go on.
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        if (cs && cs->lpszName) {
            CoreState& state = State();
            std::lock_guard lock(state.lock);
            if (auto record = LookupLocked(state, hwnd)) record->text = cs->lpszName;
        }
        return TRUE;
    }
    case WM_SETTEXT: {
        // Copied before the lock is taken; the same copy then serves the view after the lock is
        // released.
        std::wstring text = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"";
        {
            CoreState& state = State();
            std::lock_guard lock(state.lock);
            auto record = LookupLocked(state, hwnd);
            if (!record) return FALSE;
            record->text = text;
        }
        if (IWindowView* view = g_view.load()) view->TextChanged(hwnd, text);
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<wchar_t*>(lParam);
        if (!buffer || wParam == 0) return 0;
        CoreState& state = State();
        std::lock_guard lock(state.lock);
        auto record = LookupLocked(state, hwnd);
        if (!record) return 0;
        // wParam counts the terminator: 4 with the text "Hello" copies "Hel" and answers 3.
        std::size_t n = std::min<std::size_t>(wParam - 1, record->text.size());
        std::wmemcpy(buffer, record->text.data(), n);
        buffer[n] = L'\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
        CoreState& state = State();
        std::lock_guard lock(state.lock);
        auto record = LookupLocked(state, hwnd);
        return record ? static_cast<LRESULT>(record->text.size()) : 0;
    }
    case WM_SETICON:
    case WM_GETICON: {
        // Anything but ICON_BIG means the small icon.
        const std::size_t which = wParam == ICON_BIG ? 1 : 0;
        HICON old = nullptr, big = nullptr, small = nullptr;
        {
            CoreState& state = State();
            std::lock_guard lock(state.lock);
            auto record = LookupLocked(state, hwnd);
            if (!record) return 0;
            old = record->icons[which];
            if (msg == WM_GETICON) return reinterpret_cast<LRESULT>(old);
            record->icons[which] = reinterpret_cast<HICON>(lParam);
            // The view gets both icons, not just the changed one, read under the same lock as the
            // change.
            small = record->icons[0];
            big = record->icons[1];
        }
        if (IWindowView* view = g_view.load()) view->IconsChanged(hwnd, big, small);
        return reinterpret_cast<LRESULT>(old);
    }
    // A procedure that answers WM_CLOSE itself and does not pass it on keeps its window open.
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_NCLBUTTONDOWN:
        if (wParam == HTCAPTION && !(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD))
            if (IWindowView* view = g_view.load()) view->CaptionPressed(hwnd);
        return 0;
    case WM_SETCURSOR: return DefaultSetCursor(hwnd, wParam, lParam);
    // The low four bits of wParam are not part of the command and are masked off before the
    // comparison.
    case WM_SYSCOMMAND:
        // A top-level window minimises or maximises when told, as its title bar's buttons do.
        if ((wParam & 0xFFF0) == SC_MINIMIZE) ShowWindow(hwnd, SW_MINIMIZE);
        else if ((wParam & 0xFFF0) == SC_MAXIMIZE) ShowWindow(hwnd, SW_MAXIMIZE);
        return 0;
    case WM_CONTEXTMENUKEY:
        // The position -1, -1 marks a menu asked for by key instead of at a pointer position. It
        // is posted, so the menu opens from the message loop and not inside this key's handling.
        PostMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(-1, -1));
        return 0;
    case WM_HELDINPUT:
        if (IWindowView* view = g_view.load()) view->HeldInputDue(hwnd, lParam);
        return 0;
    // Each child's default handling passes the message one parent up until a procedure handles it
    // or a top-level window answers 0. wParam stays the same, so the handler still sees where it
    // started.
    case WM_CONTEXTMENU:
        // A child that does not show a menu itself lets its parent decide.
        if ((GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) && GetParent(hwnd))
            return SendMessageW(GetParent(hwnd), WM_CONTEXTMENU, wParam, lParam);
        return 0;
    // This includes WM_CREATE, where 0 lets the creation proceed and only -1 stops it.
    default: return 0;
    }
}
