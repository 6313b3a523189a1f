/*
 * Converts text in both directions, with UTF-8 left to the platform codec and other code pages
 * sent through iconv one character at a time. Each conversion opens its own iconv descriptor and
 * closes it at the end, so no state is shared between calls. An undecodable byte travels through
 * the wide text as an escape character, which the way back recognises before iconv sees it.
 */
#include "app/text_convert.h"

#include "platform/wide_text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Bytes a code page cannot decode are escaped as the platform's UTF-8 codec escapes them.
constexpr char32_t kEscapeBase = 0xDC00;

// Byte 0x80 becomes U+DC80 and byte 0xFF becomes U+DCFF.
void AppendEscaped(std::wstring& out, unsigned char byte) {
    out.push_back(static_cast<wchar_t>(kEscapeBase + byte));
}

bool IsEscapedByte(char32_t c) { return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF; }

bool IsUtf8(unsigned codePage) { return codePage == kCodePageUtf8 || codePage == kCodePageAnsi; }

// Builds the name iconv knows the table by: 1252 gives "CP1252".
std::string CodePageName(unsigned codePage) {
    switch (codePage) {
    case 20127: return "ASCII";
    case 28591: return "ISO-8859-1";
    default: return "CP" + std::to_string(codePage);
    }
}

// Converts one character at a time so that an unmappable one can be replaced and the rest kept.
std::string IconvConvert(iconv_t cd, const char* in, size_t inSize, bool& failed) {
    std::string out;
    // Room for one converted character, which is all a call is given.
    char buffer[16];
    char* inPtr = const_cast<char*>(in);
    size_t inLeft = inSize;
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) failed = true;
    out.assign(buffer, sizeof buffer - outLeft);
    // Returns the descriptor to its initial state, so a failed character leaves nothing behind for
    // the next.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return out;
}

}  // namespace

std::wstring MultiByteToWide(const std::string& bytes, unsigned codePage) {
    if (bytes.empty()) return {};
    if (IsUtf8(codePage)) return PlatformUtf8ToWide(bytes);
    // An unknown code page yields empty text, the same result as empty input.
    iconv_t cd = iconv_open("WCHAR_T", CodePageName(codePage).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    std::wstring out;
    for (char c : bytes) {
        bool failed = false;
        std::string wide = IconvConvert(cd, &c, 1, failed);
        // One byte must give exactly one wide character; anything else is kept as an escape.
        if (failed || wide.size() != sizeof(wchar_t)) {
            AppendEscaped(out, static_cast<unsigned char>(c));
            continue;
        }
        wchar_t wc;
        std::memcpy(&wc, wide.data(), sizeof wc);
        out.push_back(wc);
    }
    iconv_close(cd);
    return out;
}

std::string WideToMultiByte(const std::wstring& text, unsigned codePage) {
    if (text.empty()) return {};
    if (IsUtf8(codePage)) return PlatformWideToUtf8(text);
    iconv_t cd = iconv_open(CodePageName(codePage).c_str(), "WCHAR_T");
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    std::string out;
    for (wchar_t wc : text) {
        // Escapes are turned back before iconv, which would reject a lone surrogate: U+DCE9
        // becomes byte 0xE9.
        if (IsEscapedByte(static_cast<char32_t>(wc))) {
            out.push_back(static_cast<char>(static_cast<char32_t>(wc) - kEscapeBase));
            continue;
        }
        bool failed = false;
        std::string bytes = IconvConvert(cd, reinterpret_cast<const char*>(&wc), sizeof wc, failed);
        out += (failed || bytes.empty()) ? std::string(" ") : bytes;
    }
    iconv_close(cd);
    return out;
}

std::wstring Utf8ToWide(const std::string& utf8) { return PlatformUtf8ToWide(utf8); }

std::string WideToUtf8(const std::wstring& text) { return PlatformWideToUtf8(text); }
