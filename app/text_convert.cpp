#include "app/text_convert.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr char32_t kEscapeBase = 0xDC00;

void AppendEscaped(std::wstring& out, unsigned char byte) {
    out.push_back(static_cast<wchar_t>(kEscapeBase + byte));
}

bool IsEscapedByte(char32_t c) { return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF; }

std::wstring DecodeUtf8(const std::string& in) {
    std::wstring out;
    out.reserve(in.size());
    const auto* s = reinterpret_cast<const unsigned char*>(in.data());
    size_t n = in.size();
    size_t i = 0;
    while (i < n) {
        unsigned char b = s[i];
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        int len = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if ((b & 0xE0) == 0xC0) { len = 2; cp = b & 0x1F; min = 0x80; }
        else if ((b & 0xF0) == 0xE0) { len = 3; cp = b & 0x0F; min = 0x800; }
        else if ((b & 0xF8) == 0xF0) { len = 4; cp = b & 0x07; min = 0x10000; }
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not valid UTF-8.
        if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            AppendEscaped(out, b);
            ++i;
            continue;
        }
        out.push_back(static_cast<wchar_t>(cp));
        i += len;
    }
    return out;
}

std::string EncodeUtf8(const std::wstring& in) {
    std::string out;
    out.reserve(in.size());
    for (wchar_t wc : in) {
        auto cp = static_cast<char32_t>(wc);
        if (IsEscapedByte(cp)) {
            out.push_back(static_cast<char>(cp - kEscapeBase));
        } else if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // A lone surrogate that is not an escaped byte cannot be encoded: U+FFFD stands in.
            if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp <= 0x10FFFF) {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out += "\xEF\xBF\xBD";
        }
    }
    return out;
}

bool IsUtf8(unsigned codePage) { return codePage == kCodePageUtf8 || codePage == kCodePageAnsi; }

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
    char buffer[16];
    char* inPtr = const_cast<char*>(in);
    size_t inLeft = inSize;
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) failed = true;
    out.assign(buffer, sizeof buffer - outLeft);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return out;
}

}  // namespace

std::wstring MultiByteToWide(const std::string& bytes, unsigned codePage) {
    if (bytes.empty()) return {};
    if (IsUtf8(codePage)) return DecodeUtf8(bytes);
    iconv_t cd = iconv_open("WCHAR_T", CodePageName(codePage).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    std::wstring out;
    for (char c : bytes) {
        bool failed = false;
        std::string wide = IconvConvert(cd, &c, 1, failed);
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
    if (IsUtf8(codePage)) return EncodeUtf8(text);
    iconv_t cd = iconv_open(CodePageName(codePage).c_str(), "WCHAR_T");
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    std::string out;
    for (wchar_t wc : text) {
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

std::wstring Utf8ToWide(const std::string& utf8) { return DecodeUtf8(utf8); }

std::string WideToUtf8(const std::wstring& text) { return EncodeUtf8(text); }
