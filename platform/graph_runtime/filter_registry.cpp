/*
 * Stores filter descriptions in registration order and answers two questions: which filters accept
 * a media type, and which one opens a file. Both answers are copies made under the lock, so
 * callers can use them while other threads change the registry.
 */
#include "platform/graph_runtime/filter_registry.h"

#include <algorithm>
#include <cwctype>

FilterRegistry& FilterRegistry::Instance() {
    static FilterRegistry registry;
    return registry;
}

void FilterRegistry::Register(const RegisteredFilter& filter) {
    std::lock_guard lock(mutex_);
    // Registering a class again moves it to the end, behind entries of equal merit and behind
    // others with the same extension.
    std::erase_if(filters_, [&](const RegisteredFilter& f) { return f.clsid == filter.clsid; });
    filters_.push_back(filter);
}

void FilterRegistry::Unregister(REFCLSID clsid) {
    std::lock_guard lock(mutex_);
    std::erase_if(filters_, [&](const RegisteredFilter& f) { return f.clsid == clsid; });
}

std::vector<RegisteredFilter> FilterRegistry::MatchingInputs(REFGUID major, REFGUID subtype) const {
    std::vector<RegisteredFilter> result;
    {
        std::lock_guard lock(mutex_);
        for (const RegisteredFilter& f : filters_) {
            bool takes = std::any_of(f.inputTypes.begin(), f.inputTypes.end(), [&](const auto& t) {
                return (t.first == GUID_NULL || t.first == major) &&
                       (t.second == GUID_NULL || t.second == subtype);
            });
            if (takes) {
                result.push_back(f);
            }
        }
    }
    // The sort is stable, so filters of equal merit stay in registration order.
    std::stable_sort(
        result.begin(), result.end(),
        [](const RegisteredFilter& a, const RegisteredFilter& b) { return a.merit > b.merit; });
    return result;
}

bool FilterRegistry::FindSource(const std::wstring& file, RegisteredFilter* out) const {
    std::wstring ext;
    std::size_t dot = file.find_last_of(L'.');
    std::size_t slash = file.find_last_of(L"/\\");
    // A dot counts only after the last slash: /a.b/movie has no extension, while /clips/Film.MKV
    // gives mkv.
    if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash)) {
        ext = file.substr(dot + 1);
        for (wchar_t& c : ext) {
            c = static_cast<wchar_t>(std::towlower(c));
        }
    }
    std::lock_guard lock(mutex_);
    const RegisteredFilter* any = nullptr;
    for (const RegisteredFilter& f : filters_) {
        for (const std::wstring& e : f.sourceExtensions) {
            if (!ext.empty() && e == ext) {
                *out = f;
                return true;
            }
            // The first catch-all is only remembered, since a later entry may still name the
            // extension.
            if (e == L"*" && !any) {
                any = &f;
            }
        }
    }
    if (any) {
        *out = *any;
        return true;
    }
    return false;
}
