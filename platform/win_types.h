#pragma once
// The basic types of the Windows interfaces that the code is written against, with the sizes and
// values those interfaces give them. WPARAM, LPARAM and LRESULT are pointer-sized.

#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using BOOL = int;
using HRESULT = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using DWORD_PTR = std::uintptr_t;
using COLORREF = DWORD;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Handles are opaque pointers to distinct incomplete types so that they do not mix.
#define REELSMITH_DECLARE_HANDLE(name) \
    struct name##__;                   \
    using name = name##__*
REELSMITH_DECLARE_HANDLE(HWND);
REELSMITH_DECLARE_HANDLE(HINSTANCE);
REELSMITH_DECLARE_HANDLE(HMENU);
REELSMITH_DECLARE_HANDLE(HICON);
REELSMITH_DECLARE_HANDLE(HBITMAP);
REELSMITH_DECLARE_HANDLE(HFONT);
REELSMITH_DECLARE_HANDLE(HDC);
REELSMITH_DECLARE_HANDLE(HBRUSH);
REELSMITH_DECLARE_HANDLE(HPEN);
REELSMITH_DECLARE_HANDLE(HCURSOR);
REELSMITH_DECLARE_HANDLE(HMONITOR);
REELSMITH_DECLARE_HANDLE(HKEY);
REELSMITH_DECLARE_HANDLE(HACCEL);
REELSMITH_DECLARE_HANDLE(HIMAGELIST);
REELSMITH_DECLARE_HANDLE(HHOOK);
using HMODULE = HINSTANCE;
using HANDLE = void*;
using HGDIOBJ = void*;
#undef REELSMITH_DECLARE_HANDLE

#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)))

struct POINT {
    LONG x = 0;
    LONG y = 0;
};

struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
};

struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

constexpr WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr DWORD MAKELONG(WORD lo, WORD hi) {
    return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16);
}

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
