#pragma once

#include "app/i_zo_program_settings.h"

#include <map>
#include <string>

namespace test {

// Keeps ints and strings in memory and places the local data folder in folder; every other setting
// answers as the null store.
class MemorySettings final : public ZoProgramSettingsEmpty {
public:
    explicit MemorySettings(std::wstring folder) : folder_(std::move(folder)) {}
    int ReadInt(const std::wstring& key, int def) override {
        auto it = ints.find(key);
        return it == ints.end() ? def : it->second;
    }
    bool WriteInt(const std::wstring& key, int value) override {
        ints[key] = value;
        return true;
    }
    std::wstring ReadString(const std::wstring& key, const std::wstring& def) override {
        auto it = strings.find(key);
        return it == strings.end() ? def : it->second;
    }
    bool WriteString(const std::wstring& key, const std::wstring& value) override {
        strings[key] = value;
        return true;
    }
    std::wstring GetLocalAppDataFolder(const std::wstring& sub, bool) override {
        return folder_ + sub;
    }

    std::map<std::wstring, int> ints;
    std::map<std::wstring, std::wstring> strings;

private:
    std::wstring folder_;
};

}  // namespace test
