/*
 * Finds or adopts a path and removes it when the holder goes. The flag owns_ alone carries the
 * duty to remove: moving hands it on, Release drops it, and Remove clears it before touching the
 * disk. The name is merely unused at the moment of the check, since nothing reserves it.
 */
#include "app/zo_temp_path.h"

#include "app/path_utils.h"
#include "app/stopwatch.h"
#include "app/text_convert.h"
#include "platform/program_log.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

ZoTempPath::ZoTempPath(const std::wstring& targetPath) : owns_(true) {
    const std::uint32_t tick = GetTickCount();
    const std::wstring stem = MakeAbsolutePath(GetFileTitle(targetPath), targetPath);
    const std::wstring ext = GetFileExtension(targetPath);
    for (std::uint32_t k = 0;; ++k) {
        std::wstring candidate = stem;
        // The tick makes a clash with earlier names unlikely: at tick 5000, a taken
        // "report.tmp.txt" is followed by "report-5001.tmp.txt". From 2147483648 on the cast gives
        // a negative number, hence a second hyphen.
        if (k > 0) candidate += L"-" + std::to_wstring(static_cast<std::int32_t>(tick + k));
        candidate += L".tmp";
        if (!ext.empty() && ext != L"tmp") candidate += L"." + ext;
        if (!FileExists(candidate)) {
            path_ = std::move(candidate);
            break;
        }
    }
}

ZoTempPath ZoTempPath::Adopt(const std::wstring& path, bool isDirectory) {
    ZoTempPath p;
    p.owns_ = true;
    p.path_ = path;
    p.isDirectory_ = isDirectory;
    return p;
}

ZoTempPath::~ZoTempPath() { Remove(); }

ZoTempPath::ZoTempPath(ZoTempPath&& other) noexcept
    : owns_(other.owns_), path_(std::move(other.path_)), isDirectory_(other.isDirectory_) {
    other.owns_ = false;
}

ZoTempPath& ZoTempPath::operator=(ZoTempPath&& other) noexcept {
    if (this != &other) {
        // The path held so far is removed first; overwriting it would leave its file behind with
        // no holder.
        Remove();
        owns_ = other.owns_;
        path_ = std::move(other.path_);
        isDirectory_ = other.isDirectory_;
        other.owns_ = false;
    }
    return *this;
}

void ZoTempPath::Remove() {
    if (!owns_ || path_.empty()) return;
    owns_ = false;
    const std::string native = WideToUtf8(path_);
    int result = 0;
    // rmdir takes just an empty folder, so its contents must be gone by now. A path that does not
    // exist leaves the result at 0 and is not reported.
    if (isDirectory_ && DirectoryExists(path_)) result = ::rmdir(native.c_str());
    else if (!isDirectory_ && FileExists(path_)) result = ::unlink(native.c_str());
    // There is no delete-at-reboot here; an unremovable file is reported instead.
    if (result != 0)
        ReportToProgramLog(log_component::kFiles, "%s: cannot remove temporary file: %s",
                           native.c_str(), std::strerror(errno));
}
