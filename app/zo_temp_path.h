#pragma once

#include <string>

// A temporary file or folder that its holder removes when dropped. Nothing is created on disk: the
// user of the name creates it. Move-only, so two holders never remove one path.
class ZoTempPath {
public:
    ZoTempPath() = default;
    // A free name beside the target: its folder and title, ".tmp", then the target's extension;
    // "-<number>" after the title when that name is taken.
    explicit ZoTempPath(const std::wstring& targetPath);
    // Takes ownership of a path made elsewhere.
    static ZoTempPath Adopt(const std::wstring& path, bool isDirectory = false);
    ~ZoTempPath();
    ZoTempPath(ZoTempPath&& other) noexcept;
    ZoTempPath& operator=(ZoTempPath&& other) noexcept;
    ZoTempPath(const ZoTempPath&) = delete;
    ZoTempPath& operator=(const ZoTempPath&) = delete;

    const std::wstring& GetPath() const { return path_; }
    // The holder no longer removes the path (it was renamed into place, say).
    void Release() { owns_ = false; }

private:
    void Remove();

    bool owns_ = false;
    std::wstring path_;
    bool isDirectory_ = false;
};
