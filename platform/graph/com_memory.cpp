/*
 * Allocates the memory handed across interfaces and converts GUIDs to and from their braced text.
 * Both directions rely on one fixed layout of 38 characters, so a change to the format string must
 * be matched by the positions in the parser.
 */
#include "platform/graph/com_runtime.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// A request for no bytes becomes one byte, since malloc(0) may return null and that would look
// like running out of memory.
void* CoTaskMemAlloc(std::size_t size) { return std::malloc(size == 0 ? 1 : size); }

void CoTaskMemFree(void* p) { std::free(p); }

LPWSTR TaskMemString(const std::wstring& text) {
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    auto* out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (out) {
        std::memcpy(out, text.c_str(), bytes);
    }
    return out;
}

int StringFromGUID2(REFGUID g, LPWSTR out, int max) {
    // 32 hex digits, 4 hyphens and 2 braces make the 38.
    constexpr int kLength = 39;  // 38 characters and the terminator
    if (!out || max < kLength) {
        return 0;
    }
    char text[kLength + 1];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                  g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    // The text is plain ASCII, so each char widens directly; the loop runs to 39 and so copies the
    // terminator too.
    for (int i = 0; i < kLength; ++i) {
        out[i] = static_cast<wchar_t>(text[i]);
    }
    return kLength;
}

HRESULT StringFromCLSID(REFCLSID clsid, LPWSTR* out) {
    if (!out) {
        return E_POINTER;
    }
    *out = static_cast<LPWSTR>(CoTaskMemAlloc(39 * sizeof(wchar_t)));
    if (!*out) {
        return E_OUTOFMEMORY;
    }
    StringFromGUID2(clsid, *out, 39);
    return S_OK;
}

bool GuidFromString(const std::wstring& text, GUID* out) {
    // The length check comes first, which keeps every fixed index below within the text.
    if (text.size() != 38 || text.front() != L'{' || text.back() != L'}') {
        return false;
    }
    // Reads count digits from pos in either case, most significant first: "1F" gives 1, then 1 *
    // 16 + 15 = 31.
    auto hex = [&](std::size_t pos, std::size_t count, std::uint64_t* value) {
        *value = 0;
        for (std::size_t i = pos; i < pos + count; ++i) {
            wchar_t c = text[i];
            int digit = c >= L'0' && c <= L'9'   ? c - L'0'
                        : c >= L'a' && c <= L'f' ? c - L'a' + 10
                        : c >= L'A' && c <= L'F' ? c - L'A' + 10
                                                 : -1;
            if (digit < 0) {
                return false;
            }
            *value = *value * 16 + static_cast<std::uint64_t>(digit);
        }
        return true;
    };
    if (text[9] != L'-' || text[14] != L'-' || text[19] != L'-' || text[24] != L'-') {
        return false;
    }
    std::uint64_t v = 0;
    GUID g;
    if (!hex(1, 8, &v)) return false;
    g.Data1 = static_cast<std::uint32_t>(v);
    if (!hex(10, 4, &v)) return false;
    g.Data2 = static_cast<std::uint16_t>(v);
    if (!hex(15, 4, &v)) return false;
    g.Data3 = static_cast<std::uint16_t>(v);
    // Starts of the two-digit bytes. The step from 22 to 25 skips the hyphen at 24.
    const std::size_t bytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!hex(bytePos[i], 2, &v)) return false;
        g.Data4[i] = static_cast<std::uint8_t>(v);
    }
    // Written only after everything has parsed, so a failure leaves the caller's GUID untouched; a
    // null out just tests the text.
    if (out) {
        *out = g;
    }
    return true;
}
