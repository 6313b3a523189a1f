/*
 * Puts an object's procedure in front of a window's own, either on a window made from a copied
 * class or on one that exists already. Both ways save the earlier procedure in
 * m_pfnSuperWindowProc; messages then reach Route, which asks the message map first and that
 * procedure after it. A window being created finds its object through a thread-local pointer,
 * because its handle is not known until its first message. The superclass table is shared by all
 * objects under a mutex, and a shared flag tells Route when a handler has deleted the object.
 */
#include "platform/contained_window.h"

#include "platform/win_error.h"

#include <map>
#include <mutex>
#include <string>

namespace {

// The object whose window is being created on this thread: its first message attaches it.
thread_local CContainedWindow* t_creating = nullptr;

struct Superclasses {
    std::mutex mutex;
    std::map<std::wstring, WNDPROC> baseProcs;  // superclass name -> base class procedure
};

Superclasses& Supers() {
    static Superclasses supers;
    return supers;
}

}  // namespace

CContainedWindow::CContainedWindow(CMessageMap* object, DWORD msgMapId)
    : m_pObject(object), m_dwMsgMapID(msgMapId),
      thunk_([this](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
          return Route(hwnd, msg, wParam, lParam);
      }) {}

// The flag is cleared first: a Route call still on the stack holds a copy of it and must not touch
// the members afterwards.
CContainedWindow::~CContainedWindow() {
    *alive_ = false;
    if (m_hWnd) UnsubclassWindow();
}

HWND CContainedWindow::Create(const wchar_t* baseClassName, HWND parent, const RECT& rect,
                              const wchar_t* windowName, DWORD style, DWORD exStyle, UINT id) {
    if (m_hWnd || !baseClassName) return nullptr;
    WNDCLASSEXW base;
    if (!GetClassInfoExW(nullptr, baseClassName, &base)) return nullptr;
    std::wstring superName = std::wstring(L"ZoContained:") + baseClassName;
    {
        std::lock_guard lock(Supers().mutex);
        auto& procs = Supers().baseProcs;
        // The first use of a base class registers a copy under a new name, "ZoContained:Button"
        // for "Button"; later windows reuse it. The copy keeps the base's other settings, such as
        // its extra window bytes, which the base procedure may rely on.
        if (!procs.count(superName)) {
            WNDCLASSEXW wc = base;
            wc.lpfnWndProc = StartWindowProc;
            wc.lpszClassName = superName.c_str();
            if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
                return nullptr;
            procs[superName] = base.lpfnWndProc;
        }
        m_pfnSuperWindowProc = procs[superName];
    }
    // The earlier value is put back after the call, which also clears the pointer when creation
    // fails before any message arrives.
    CContainedWindow* outer = t_creating;
    t_creating = this;
    HWND hwnd = CreateWindowExW(exStyle, superName.c_str(), windowName, style, rect.left, rect.top,
                                rect.right - rect.left, rect.bottom - rect.top, parent,
                                reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr,
                                nullptr);
    t_creating = outer;
    // The first message may have attached the handle before creation failed.
    if (!hwnd) m_hWnd = nullptr;
    return hwnd;
}

LRESULT CContainedWindow::StartWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CContainedWindow* self = t_creating;
    if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
    // Cleared before the message is routed, so a window its handler creates cannot attach to this
    // object as well.
    t_creating = nullptr;
    self->m_hWnd = hwnd;
    // Later messages go directly to the thunk; this first one has to be routed by hand below.
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(self->thunk_.GetWndProc()));
    return self->Route(hwnd, msg, wParam, lParam);
}

BOOL CContainedWindow::SubclassWindow(HWND hwnd) {
    if (m_hWnd || !IsWindow(hwnd)) return FALSE;
    LONG_PTR previous = SetWindowLongPtrW(hwnd, GWLP_WNDPROC,
                                          reinterpret_cast<LONG_PTR>(thunk_.GetWndProc()));
    // Zero means the procedure was not replaced, so the object stays unattached.
    if (!previous) return FALSE;
    m_pfnSuperWindowProc = reinterpret_cast<WNDPROC>(previous);
    m_hWnd = hwnd;
    return TRUE;
}

HWND CContainedWindow::UnsubclassWindow(BOOL force) {
    if (!m_hWnd) return nullptr;
    auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC));
    // When another subclass sits on top, its saved procedure is this thunk. Putting the old
    // procedure back would cut that subclass out of the chain, so only force does it.
    if (!force && current != thunk_.GetWndProc()) return nullptr;
    SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuperWindowProc));
    HWND hwnd = m_hWnd;
    m_hWnd = nullptr;
    return hwnd;
}

BOOL CContainedWindow::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

LRESULT CContainedWindow::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Goes past the message map, so a handler can call it for the default behaviour without being
    // entered again.
    return CallWindowProcW(m_pfnSuperWindowProc, m_hWnd, msg, wParam, lParam);
}

LRESULT CContainedWindow::Route(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Copies that outlive this object should the map delete it.
    std::shared_ptr<bool> alive = alive_;
    WNDPROC super = m_pfnSuperWindowProc;
    LRESULT result = 0;
    BOOL handled = m_pObject ? m_pObject->ProcessWindowMessage(hwnd, msg, wParam, lParam, result,
                                                               m_dwMsgMapID)
                             : FALSE;
    if (!*alive) {
        // The object is gone, so only locals are used from here on. WM_NCDESTROY reaches the
        // previous procedure even when the map took it, but the map's result then stands.
        if (msg == WM_NCDESTROY || !handled) {
            LRESULT superResult = CallWindowProcW(super, hwnd, msg, wParam, lParam);
            if (!handled) result = superResult;
        }
        return result;
    }
    if (msg == WM_NCDESTROY) {
        // The previous procedure always learns of the end, even when the map took the message.
        LRESULT superResult = CallWindowProcW(m_pfnSuperWindowProc, hwnd, msg, wParam, lParam);
        if (!handled) result = superResult;
        // Checked again, because the previous procedure may itself have led to the object's
        // deletion or detachment.
        if (*alive && m_hWnd == hwnd) {
            if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC)) ==
                thunk_.GetWndProc())
                SetWindowLongPtrW(hwnd, GWLP_WNDPROC,
                                  reinterpret_cast<LONG_PTR>(m_pfnSuperWindowProc));
            m_hWnd = nullptr;
        }
        return result;
    }
    if (!handled) result = CallWindowProcW(m_pfnSuperWindowProc, hwnd, msg, wParam, lParam);
    return result;
}
