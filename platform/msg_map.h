/*
 * Builds a class's message dispatcher out of macros: the opening macro starts a
 * ProcessWindowMessage function with a switch on the map id, the entries add tests in the order
 * they are written, and the closing macro ends both. An entry that takes the message returns TRUE
 * at once with the result in lResult; when none does, the function returns FALSE.
 */
#pragma once
// Message maps: a class lists the messages it handles between BEGIN_MSG_MAP and END_MSG_MAP.
// ALT_MSG_MAP(id) starts an alternate map that is used when a window routes its messages with that
// map id (a contained window, a chained owner). A handler clears bHandled to let the message go on
// to the next entry and, when none takes it, to the window's previous procedure.
//
//   BEGIN_MSG_MAP(MyView)
//       MESSAGE_HANDLER(WM_TIMER, OnTimer)
//       CHAIN_MSG_MAP_MEMBER(helper_)
//   ALT_MSG_MAP(9)
//       MESSAGE_HANDLER(WM_NOTIFY, OnListNotify)
//   END_MSG_MAP()

#include "platform/win_user.h"

// Lets a caller dispatch to a map without knowing its class. The map id has no default here, so a
// call through this type must pass one, 0 for the main map.
class CMessageMap {
public:
    virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                      LRESULT& lResult, DWORD dwMsgMapID) = 0;

protected:
    // Protected and not virtual: outside code cannot delete an object through this base.
    ~CMessageMap() = default;
};

// The map id defaults to 0, which lets the plain chain macros leave it out. Members written after
// the map stay public until the next access specifier.
#define BEGIN_MSG_MAP(theClass)                                                   \
public:                                                                           \
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, \
                              LRESULT& lResult, DWORD dwMsgMapID = 0) {           \
        BOOL bHandled = TRUE;                                                     \
        (void)hWnd;                                                               \
        (void)bHandled;                                                           \
        switch (dwMsgMapID) {                                                     \
        case 0:

// The break keeps the map above from running on into this one. The id becomes a case label, so it
// must be a constant other than 0 and unique in the class's map.
#define ALT_MSG_MAP(msgMapID) \
    break;                    \
    case msgMapID:

// bHandled is set again for each entry because an earlier handler may have cleared it.
#define MESSAGE_HANDLER(msg, func)                      \
    if (uMsg == (msg)) {                                \
        bHandled = TRUE;                                \
        lResult = func(uMsg, wParam, lParam, bHandled); \
        if (bHandled) return TRUE;                      \
    }

// Both ends belong to the range.
#define MESSAGE_RANGE_HANDLER(msgFirst, msgLast, func)  \
    if (uMsg >= (msgFirst) && uMsg <= (msgLast)) {      \
        bHandled = TRUE;                                \
        lResult = func(uMsg, wParam, lParam, bHandled); \
        if (bHandled) return TRUE;                      \
    }

// wParam 0x00010005 matches id 5 with code 1.
#define COMMAND_HANDLER(id, code, func)                                                           \
    if (uMsg == WM_COMMAND && LOWORD(wParam) == (id) && HIWORD(wParam) == (code)) {               \
        bHandled = TRUE;                                                                          \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled); \
        if (bHandled) return TRUE;                                                                \
    }

// Ignores the code, so a COMMAND_HANDLER for the same id must stand above it to be asked first.
#define COMMAND_ID_HANDLER(id, func)                                                              \
    if (uMsg == WM_COMMAND && LOWORD(wParam) == (id)) {                                           \
        bHandled = TRUE;                                                                          \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled); \
        if (bHandled) return TRUE;                                                                \
    }

// The qualified call runs the named class's own map, even when the current class has a function of
// the same name.
#define CHAIN_MSG_MAP(theChainClass) \
    if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult)) return TRUE;

#define CHAIN_MSG_MAP_MEMBER(theChainMember) \
    if ((theChainMember).ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult)) return TRUE;

#define CHAIN_MSG_MAP_ALT(theChainClass, msgMapID)                                          \
    if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID)) \
        return TRUE;

#define CHAIN_MSG_MAP_ALT_MEMBER(theChainMember, msgMapID)                                    \
    if ((theChainMember).ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID)) \
        return TRUE;

// A map id without a map of its own reaches default and comes out as not handled.
#define END_MSG_MAP() \
    break;            \
    default: break;   \
        }             \
        return FALSE; \
        }
