#pragma once

#include "platform/win_types.h"

#include <string>
#include <vector>

// Typed values by key. A key is a section and a value name joined by a backslash
// ("Destination\IfExist"); a key without a backslash is a value of the product key itself.
// Reads never fail: a missing value, or one stored with another type or malformed data, gives the
// default. Writes return false when the value could not be stored. Main thread.
class IZoSettings {
public:
    // A float is stored as exactly 4 bytes; any other length reads as the default.
    virtual float ReadFloat(const std::wstring& key, float def) = 0;
    virtual bool WriteFloat(const std::wstring& key, float value) = 0;
    virtual int ReadInt(const std::wstring& key, int def) = 0;
    virtual bool WriteInt(const std::wstring& key, int value) = 0;
    // The text up to its first NUL.
    virtual std::wstring ReadString(const std::wstring& key, const std::wstring& def) = 0;
    virtual bool WriteString(const std::wstring& key, const std::wstring& value) = 0;
    virtual bool WriteStringList(const std::vector<std::wstring>& list,
                                 const std::wstring& key) = 0;
    // On success the list is replaced by the stored texts (up to the first empty one); on failure
    // it is left as it was.
    virtual bool ReadStringList(std::vector<std::wstring>& list, const std::wstring& key) = 0;
    virtual std::vector<BYTE> ReadBinary(const std::wstring& key, const std::vector<BYTE>& def) = 0;
    virtual bool WriteBinary(const std::wstring& key, const std::vector<BYTE>& value) = 0;
    virtual ~IZoSettings() = default;
};
