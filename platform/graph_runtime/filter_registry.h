#pragma once
// The filters the graph may create on its own: for intelligent connect (by the input types they
// register, in order of merit) and for AddSourceFilter (by file extension). Any thread.

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/graph/com_base.h"

// Merits: intelligent connect tries higher ones first.
inline constexpr DWORD MERIT_PREFERRED = 0x800000;
inline constexpr DWORD MERIT_NORMAL = 0x600000;
inline constexpr DWORD MERIT_UNLIKELY = 0x400000;
inline constexpr DWORD MERIT_DO_NOT_USE = 0x200000;

struct RegisteredFilter {
    CLSID clsid{};
    std::wstring name;
    DWORD merit = 0;
    // (major type, subtype) pairs its inputs take; GUID_NULL matches anything.
    std::vector<std::pair<GUID, GUID>> inputTypes;
    // Lower-case extensions without the dot that it opens as a file source; "*" for any file.
    std::vector<std::wstring> sourceExtensions;
};

class FilterRegistry {
public:
    static FilterRegistry& Instance();

    // Replaces an entry of the same class.
    void Register(const RegisteredFilter& filter);
    void Unregister(REFCLSID clsid);
    // Entries that take (major, subtype), highest merit first.
    std::vector<RegisteredFilter> MatchingInputs(REFGUID major, REFGUID subtype) const;
    // The source filter for a file name: by extension first, then one that opens any file.
    bool FindSource(const std::wstring& file, RegisteredFilter* out) const;

private:
    mutable std::mutex mutex_;
    std::vector<RegisteredFilter> filters_;  // guarded by mutex_
};
