#pragma once
// An object of T that takes over an existing window: the window's messages go to T's message map
// (map id 0) first, and those T leaves go on to the window's previous procedure. At WM_NCDESTROY
// the previous procedure runs, the subclass comes off when it is still the window's procedure and
// the window handle is forgotten. T needs ProcessWindowMessage(hWnd, msg, wParam, lParam, result,
// map id). Used on the window's own thread only.

#include "platform/contained_window.h"

#include <utility>

template <class T>
class ZoLogicAsWindow : public T {
public:
    template <class... Args>
    explicit ZoLogicAsWindow(Args&&... args) : T(std::forward<Args>(args)...) {}
    ZoLogicAsWindow(const ZoLogicAsWindow&) = delete;
    ZoLogicAsWindow& operator=(const ZoLogicAsWindow&) = delete;

    // False when a window is held already or the window is not valid.
    bool SubclassWindow(HWND window) { return window_.SubclassWindow(window) != FALSE; }
    // Gives the window its previous procedure back when the subclass is still its procedure.
    HWND UnsubclassWindow() { return window_.UnsubclassWindow(); }
    // Null before subclassing and after the window was destroyed.
    HWND GetSubclassedWindow() const { return window_.m_hWnd; }
    LRESULT CallPreviousProc(UINT msg, WPARAM wParam, LPARAM lParam) {
        return window_.DefWindowProc(msg, wParam, lParam);
    }

private:
    class Map final : public CMessageMap {
    public:
        explicit Map(T* object) : object_(object) {}
        BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                  LRESULT& lResult, DWORD dwMsgMapID) override {
            return object_->ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID);
        }

    private:
        T* object_;
    };

    Map map_{this};
    CContainedWindow window_{&map_, 0};
};
