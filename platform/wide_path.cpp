/*
 * Passes names as the path's native narrow string, so no locale conversion ever runs.
 */
#include "platform/wide_path.h"

#include "platform/wide_text.h"

std::filesystem::path PathFromWide(const std::wstring& path) {
    return std::filesystem::path(PlatformWideToUtf8(path));
}

std::wstring WideFromPath(const std::filesystem::path& path) {
    return PlatformUtf8ToWide(path.native());
}
