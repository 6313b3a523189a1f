#pragma once

#include "platform/win_types.h"

#include <memory>
#include <string>
#include <vector>

// Typed access to the values under one base key of the registry. A setting key is appended to the
// base path and split at its last backslash into the key path and the value name. Each call opens
// the key and closes it again, so a value changed by another process is seen at the next read.
// Reads give false when the value is missing, has another type or malformed data; they leave their
// output alone then. Safe from any thread.
class ZoRegistry {
public:
    ZoRegistry(std::wstring basePath, HKEY root);

    // REG_SZ or REG_EXPAND_SZ (not expanded), NUL-terminated; the text up to its first NUL.
    bool ReadString(const std::wstring& key, std::wstring& text) const;
    bool WriteString(const std::wstring& key, const std::wstring& text) const;
    // REG_DWORD of exactly 4 bytes.
    bool ReadInt(const std::wstring& key, int& value) const;
    bool WriteInt(const std::wstring& key, int value) const;
    // REG_BINARY of any length.
    bool ReadBytes(const std::wstring& key, std::vector<BYTE>& bytes) const;
    bool WriteBytes(const std::wstring& key, const std::vector<BYTE>& bytes) const;
    // REG_MULTI_SZ ending with two NULs (a single NUL for an empty list); the texts up to the first
    // empty one.
    bool ReadTextList(const std::wstring& key, std::vector<std::wstring>& texts) const;
    bool WriteTextList(const std::wstring& key, const std::vector<std::wstring>& texts) const;

private:
    bool Read(const std::wstring& key, DWORD& type, std::vector<BYTE>& data) const;
    bool Write(const std::wstring& key, DWORD type, const std::vector<BYTE>& data) const;

    std::wstring basePath_;  // ends with a backslash unless empty
    HKEY root_;
};

// A store over the root and base path, for clients that keep one.
std::shared_ptr<ZoRegistry> MakeRegistry(const std::wstring& basePath, HKEY root);
