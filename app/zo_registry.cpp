/*
 * Converts typed settings to registry bytes and back. The public readers and writers all go
 * through the private Read and Write, which split the full path, open the key, do one operation
 * and close the handle. Each reader fetches into local variables, checks the type and layout, and
 * assigns the caller's output last. Writers build the whole byte image, terminators included,
 * before handing it over. The base path and root are set in the constructor and then just read, so
 * calls share no changing state.
 */
#include "app/zo_registry.h"

#include "platform/registry.h"
#include "platform/utf16_bytes.h"

namespace {

// A setting key may hold backslashes of its own: base "Software\A\" with key "Sub\Left" gives the
// key path "Software\A\Sub" and the value name "Left". Without a backslash the value lies directly
// under the root.
void SplitValuePath(const std::wstring& full, std::wstring& keyPath, std::wstring& valueName) {
    auto slash = full.rfind(L'\\');
    if (slash == std::wstring::npos) {
        keyPath.clear();
        valueName = full;
    } else {
        keyPath = full.substr(0, slash);
        valueName = full.substr(slash + 1);
    }
}

// Counts in 16-bit units, 1 being the last one: for 4 bytes and fromEnd 2 it looks at bytes 0 and
// 1. The size test has to come first, since the subtraction would wrap round on shorter data.
bool EndsWithNulUnit(const std::vector<BYTE>& data, std::size_t fromEnd) {
    return data.size() >= 2 * fromEnd && data[data.size() - 2 * fromEnd] == 0 &&
           data[data.size() - 2 * fromEnd + 1] == 0;
}

// The registry stores exactly the bytes it is given, so the terminator must be part of the data
// and of its size.
std::vector<BYTE> TextBytes(const std::wstring& text) {
    std::vector<BYTE> bytes = WideToUtf16Bytes(text);
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

}  // namespace

ZoRegistry::ZoRegistry(std::wstring basePath, HKEY root)
    : basePath_(std::move(basePath)), root_(root) {
    // Without the separator, base "Software\A" and key "Left" would join to "Software\ALeft" and
    // name another value. An empty base stays empty, so that the path does not begin with a
    // backslash.
    if (!basePath_.empty() && basePath_.back() != L'\\') basePath_ += L'\\';
}

// The type and data may be changed even when the result is false, which is why the typed readers
// pass locals. A missing key is a plain failure here; reading does not create it.
bool ZoRegistry::Read(const std::wstring& key, DWORD& type, std::vector<BYTE>& data) const {
    std::wstring keyPath, valueName;
    SplitValuePath(basePath_ + key, keyPath, valueName);
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root_, keyPath.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
    bool ok = false;
    // Another process may grow the value between the size query and the read: ask again then.
    for (int attempt = 0; attempt < 3 && !ok; ++attempt) {
        DWORD size = 0;
        if (RegQueryValueExW(handle, valueName.c_str(), nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS)
            break;
        data.assign(size, 0);
        LSTATUS status = RegQueryValueExW(handle, valueName.c_str(), nullptr, &type, data.data(),
                                          &size);
        if (status == ERROR_SUCCESS) {
            // The value may have shrunk since the size query, so the size reported by the second
            // call is the one that counts.
            data.resize(size);
            ok = true;
        } else if (status != ERROR_MORE_DATA) {
            break;
        }
    }
    RegCloseKey(handle);
    return ok;
}

bool ZoRegistry::Write(const std::wstring& key, DWORD type, const std::vector<BYTE>& data) const {
    std::wstring keyPath, valueName;
    SplitValuePath(basePath_ + key, keyPath, valueName);
    HKEY handle = nullptr;
    // Opens the key or creates it along with missing parents, so a first write needs no
    // preparation.
    if (RegCreateKeyExW(root_, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_WRITE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    // An empty binary value is legal and is passed as a null pointer with size 0. The type is
    // replaced together with the data.
    LSTATUS status = RegSetValueExW(handle, valueName.c_str(), 0, type,
                                    data.empty() ? nullptr : data.data(),
                                    static_cast<DWORD>(data.size()));
    RegCloseKey(handle);
    return status == ERROR_SUCCESS;
}

bool ZoRegistry::ReadString(const std::wstring& key, std::wstring& text) const {
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!Read(key, type, data) || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
    // Data of 0 bytes fails here, while a lone NUL passes as the empty string. The check also
    // ensures that the search below finds a NUL.
    if (data.size() % 2 != 0 || !EndsWithNulUnit(data, 1)) return false;
    std::wstring all = Utf16BytesToWide(data.data(), data.size());
    text = all.substr(0, all.find(L'\0'));
    return true;
}

bool ZoRegistry::WriteString(const std::wstring& key, const std::wstring& text) const {
    return Write(key, REG_SZ, TextBytes(text));
}

bool ZoRegistry::ReadInt(const std::wstring& key, int& value) const {
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!Read(key, type, data) || type != REG_DWORD || data.size() != 4) return false;
    // Puts the bytes together lowest first, whatever the byte order of the machine: 2C 01 00 00
    // gives 44 + 256 = 300. The unsigned type keeps the top byte from being shifted into a sign
    // bit.
    const std::uint32_t bits = static_cast<std::uint32_t>(data[0]) |
                               (static_cast<std::uint32_t>(data[1]) << 8) |
                               (static_cast<std::uint32_t>(data[2]) << 16) |
                               (static_cast<std::uint32_t>(data[3]) << 24);
    value = static_cast<int>(bits);
    return true;
}

bool ZoRegistry::WriteInt(const std::wstring& key, int value) const {
    const auto bits = static_cast<std::uint32_t>(value);
    return Write(key, REG_DWORD,
                 {static_cast<BYTE>(bits), static_cast<BYTE>(bits >> 8),
                  static_cast<BYTE>(bits >> 16), static_cast<BYTE>(bits >> 24)});
}

bool ZoRegistry::ReadBytes(const std::wstring& key, std::vector<BYTE>& bytes) const {
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!Read(key, type, data) || type != REG_BINARY) return false;
    bytes = std::move(data);
    return true;
}

bool ZoRegistry::WriteBytes(const std::wstring& key, const std::vector<BYTE>& bytes) const {
    return Write(key, REG_BINARY, bytes);
}

bool ZoRegistry::ReadTextList(const std::wstring& key, std::vector<std::wstring>& texts) const {
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!Read(key, type, data) || type != REG_MULTI_SZ) return false;
    if (data.size() % 2 != 0 || !EndsWithNulUnit(data, 1)) return false;
    // Two bytes are the lone NUL of an empty list; anything longer needs the last text's NUL and
    // the list's own.
    if (data.size() > 2 && !EndsWithNulUnit(data, 2)) return false;
    std::wstring all = Utf16BytesToWide(data.data(), data.size());
    std::vector<std::wstring> result;
    // For "ab", NUL, "c", NUL, NUL the starts are 0, 3 and 5. At 5 the NUL is found at the start
    // itself, which marks the end of the list. The final NUL checked above means that find
    // succeeds on each pass.
    for (std::size_t start = 0; start < all.size();) {
        std::size_t end = all.find(L'\0', start);
        if (end == start) break;
        result.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    texts = std::move(result);
    return true;
}

// Each text brings its own NUL and the list adds one more, so "ab" and "c" take 7 units, or 14
// bytes. An empty list becomes the single NUL that ReadTextList accepts.
bool ZoRegistry::WriteTextList(const std::wstring& key,
                               const std::vector<std::wstring>& texts) const {
    std::vector<BYTE> bytes;
    for (const std::wstring& text : texts) {
        std::vector<BYTE> part = TextBytes(text);
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return Write(key, REG_MULTI_SZ, bytes);
}

std::shared_ptr<ZoRegistry> MakeRegistry(const std::wstring& basePath, HKEY root) {
    return std::make_shared<ZoRegistry>(basePath, root);
}
