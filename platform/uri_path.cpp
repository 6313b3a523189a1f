/*
 * Escapes a path byte by byte, so a character of several UTF-8 bytes gives several escapes: a
 * space becomes %20, and the bytes C3 A9 become %C3%A9.
 */
#include "platform/uri_path.h"

std::string PercentEncodePath(const std::string& utf8Path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(utf8Path.size());
    // Unsigned, because a negative char would give a wrong index into kHex.
    for (const unsigned char c : utf8Path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0xF];
        }
    }
    return encoded;
}
