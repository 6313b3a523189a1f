#pragma once
// The object model the filter graph is written against: GUIDs, result codes with the values callers
// compare, and the reference-counted IUnknown root every interface derives from.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>

#include "platform/win_hresult.h"
#include "platform/win_structs.h"
#include "platform/win_types.h"

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

constexpr bool IsEqualGUID(const GUID& a, const GUID& b) { return a == b; }

// S_OK, S_FALSE, E_FAIL and E_INVALIDARG come from win_hresult.h.

// Orders GUIDs so they can key ordered containers.
struct GuidLess {
    bool operator()(const GUID& a, const GUID& b) const {
        return std::memcmp(&a, &b, sizeof(GUID)) < 0;
    }
};

inline constexpr GUID GUID_NULL{};

using WCHAR = wchar_t;
using LPWSTR = wchar_t*;
using LPCWSTR = const wchar_t*;
using LONG_PTR = std::intptr_t;
using REFERENCE_TIME = LONGLONG;

#define MAKE_HRESULT_VALUE(v) static_cast<HRESULT>(static_cast<std::uint32_t>(v))
inline constexpr HRESULT E_NOTIMPL = MAKE_HRESULT_VALUE(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = MAKE_HRESULT_VALUE(0x80004002u);
inline constexpr HRESULT E_POINTER = MAKE_HRESULT_VALUE(0x80004003u);
inline constexpr HRESULT E_ABORT = MAKE_HRESULT_VALUE(0x80004004u);
inline constexpr HRESULT E_UNEXPECTED = MAKE_HRESULT_VALUE(0x8000FFFFu);
inline constexpr HRESULT E_HANDLE = MAKE_HRESULT_VALUE(0x80070006u);
inline constexpr HRESULT E_OUTOFMEMORY = MAKE_HRESULT_VALUE(0x8007000Eu);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = MAKE_HRESULT_VALUE(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MAKE_HRESULT_VALUE(0x80040111u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = MAKE_HRESULT_VALUE(0x80040154u);
inline constexpr HRESULT CO_E_DLLNOTFOUND = MAKE_HRESULT_VALUE(0x800401F8u);
inline constexpr HRESULT CO_E_ERRORINDLL = MAKE_HRESULT_VALUE(0x800401F9u);

constexpr HRESULT HRESULT_FROM_WIN32(std::uint32_t code) {
    return code == 0 ? S_OK : MAKE_HRESULT_VALUE(0x80070000u | (code & 0xFFFFu));
}

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

struct IClassFactory : IUnknown {
    // Creates an object of the factory's class; outer is the aggregating object or null.
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;

protected:
    ~IClassFactory() = default;
};

// IID of every interface type, found by argument-dependent lookup so QueryInterface can be typed.
template <class T>
struct InterfaceId;

#define REELSMITH_INTERFACE_ID(type, d1, d2, d3, b0, b1, b2, b3, b4, b5, b6, b7)   \
    inline constexpr IID IID_##type{d1, d2, d3, {b0, b1, b2, b3, b4, b5, b6, b7}}; \
    template <>                                                                    \
    struct InterfaceId<type> {                                                     \
        static constexpr const IID& value = IID_##type;                            \
    }

REELSMITH_INTERFACE_ID(IUnknown, 0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00,
                       0x00, 0x46);
REELSMITH_INTERFACE_ID(IClassFactory, 0x00000001, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00,
                       0x00, 0x00, 0x46);
