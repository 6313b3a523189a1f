#include "playlist/path_resolver.h"

#include "app/path_utils.h"
#include "app/text_convert.h"
#include "engine/ff_info.h"
#include "platform/file_attributes.h"
#include "platform/regular_file.h"
#include "playlist/media_file_types.h"
#include "playlist/playlist_item_factory.h"
#include "playlist/playlist_list_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// A Linux path is at most 4 KiB; a line far beyond that cannot name a file and is skipped whole
// instead of being kept in memory.
constexpr size_t kMaxListLine = 64 * 1024;
constexpr size_t kReadChunk = 64 * 1024;
// Lists naming further lists nest at most this deep.
constexpr int kMaxListDepth = 32;

std::wstring LowerAscii(std::wstring text) {
    for (wchar_t& c : text) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return text;
}

bool IsClassicSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

bool IsBlank(const std::wstring& text) {
    return std::all_of(text.begin(), text.end(), IsClassicSpace);
}

std::wstring TrimEnd(std::wstring text) {
    while (!text.empty() && IsClassicSpace(text.back())) text.pop_back();
    return text;
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
    if (!folder.empty() && folder.back() == L'/') return folder + name;
    return folder + L"/" + name;
}

// A file descriptor closed when the holder goes.
class ScopedFd {
public:
    explicit ScopedFd(int fd) : fd_(fd) {}
    ~ScopedFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    ScopedFd(const ScopedFd&) = delete;
    ScopedFd& operator=(const ScopedFd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

PlaylistItemPtr ProbeVideoTrack(const std::wstring& path, bool requireDecoder,
                                const StopCheck& stop) {
    FfInfo probe(requireDecoder ? FfInfo::RequireDecoder : 0);
    probe.interrupt = stop;
    if (!probe.Open(path)) return nullptr;
    std::shared_ptr<FfStreamVideo> video = probe.FirstVideoStream();
    if (!video) return nullptr;
    PlaylistItemPtr item = MakeFilePlaylistItem(path, probe.GetDurationSeconds(),
                                                kPlaylistItemFile);
    if (!item) return nullptr;
    item->SetTechInt("v_width", video->width);
    item->SetTechInt("v_height", video->height);
    return item;
}

PathResolver::PathResolver(IZoQueryInterface* registry, StopCheck stop)
    : registry_(registry), stop_(std::move(stop)), folders_(stop_) {}

void PathResolver::Resolve(std::vector<PlaylistItemPtr>& items, const std::wstring& path,
                           std::int32_t kind, bool plainFile) {
    if (Stopped()) return;
    const std::wstring extension = LowerAscii(GetFileExtension(path));
    if (extension == L"m3u" || extension == L"m3u8") {
        ReadM3uList(items, path, extension == L"m3u8");
        return;
    }
    if (extension == L"tspl" || extension == L"tsppl") {
        ReadPlaylistFile(items, path, registry_);
        return;
    }

    const size_t before = items.size();
    if (kind == kPlaylistItemFile) {
        // A video stream whose decoder is missing still counts.
        if (PlaylistItemPtr item = ProbeVideoTrack(path, false, stop_)) items.push_back(item);
        // The provider manager registered in this program opens no tracks, so a file the probe
        // refused is not offered to it.
    } else if (kind == kPlaylistItemDvd) {
        ResolveDvd(items, path);
    }
    if (items.size() == before && plainFile && FileExists(path)) {
        items.push_back(MakeFilePlaylistItem(path, -1.0, kPlaylistItemFile));
    }
}

void PathResolver::ResolveDvd(std::vector<PlaylistItemPtr>& items, const std::wstring& path) {
    if (!DirectoryExists(path)) return;
    std::wstring folder = path;
    if (!folder.empty() && folder.back() == L'/') folder.pop_back();
    // The VIDEO_TS folder itself stands for the disc folder above it.
    if (folder.size() >= 9 && LowerAscii(folder.substr(folder.size() - 8)) == L"video_ts") {
        folder.erase(folder.size() - 9);
    }
    if (!DirectoryExists(folder + L"/VIDEO_TS")) return;
    PlaylistItemPtr item = MakeFilePlaylistItem(folder, -1.0, kPlaylistItemDvd);
    item->SetMetaIfNotEmpty(MetaType::Title, L"DVD (" + folder + L")");
    items.push_back(item);
}

void PathResolver::ScanFolder(std::vector<PlaylistItemPtr>& items, const std::wstring& folder) {
    folders_.Walk(folder, [&](const std::wstring& path, const std::wstring& name) {
        if (IsSupportedMediaFile(registry_, name)) Resolve(items, path, kPlaylistItemFile, false);
    });
}

bool PathResolver::ReadM3uList(std::vector<PlaylistItemPtr>& items, const std::wstring& path,
                               bool utf8) {
    (void)utf8;  // both forms are UTF-8 here; bytes that are not stay in the path unchanged
    if (listDepth_ >= kMaxListDepth) return false;
    ScopedFd fd(OpenRegularFileForReading(path));
    if (fd.get() < 0) return false;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return false;
    if (!listsRead_.insert({st.st_dev, st.st_ino}).second) return false;

    ++listDepth_;
    // Empty for a list named without a folder: its entries are then in the current folder anyway.
    const std::size_t slash = path.rfind(L'/');
    const std::wstring listFolder = slash == std::wstring::npos ? std::wstring()
                                                                : path.substr(0, slash + 1);
    int state = 0;
    bool ok = true;
    bool firstLine = true;
    bool overlong = false;
    std::string line;
    std::string chunk(kReadChunk, '\0');
    auto finishLine = [&] {
        if (!overlong) {
            if (firstLine && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
            HandleListLine(items, Utf8ToWide(line), listFolder, state);
        }
        firstLine = false;
        overlong = false;
        line.clear();
    };
    off_t position = 0;
    for (;;) {
        if (Stopped()) break;
        if (overlong) {
            // A hole of a sparse file reads as zero bytes, none of them a line end: the line being
            // skipped goes on past it, so the hole need not be read.
            const off_t data = ::lseek(fd.get(), position, SEEK_DATA);
            if (data < 0 && errno == ENXIO) {
                finishLine();
                break;
            }
            if (data > position) position = data;
        }
        const ssize_t got = ::read(fd.get(), chunk.data(), chunk.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            ok = false;  // a failed read ends the list; what was found stays
            break;
        }
        if (got == 0) {
            if (!line.empty() || overlong) finishLine();
            break;
        }
        position += got;
        const char* cursor = chunk.data();
        const char* end = cursor + got;
        while (cursor < end) {
            const size_t left = static_cast<size_t>(end - cursor);
            const char* newline = static_cast<const char*>(std::memchr(cursor, '\n', left));
            const char* stop = newline ? newline : end;
            if (!overlong) {
                const size_t piece = static_cast<size_t>(stop - cursor);
                if (line.size() + piece > kMaxListLine) {
                    overlong = true;
                    line.clear();
                } else {
                    line.append(cursor, piece);
                }
            }
            if (!newline) break;
            finishLine();
            cursor = newline + 1;
            if (Stopped()) break;
        }
    }
    --listDepth_;
    return ok;
}

void PathResolver::HandleListLine(std::vector<PlaylistItemPtr>& items, std::wstring line,
                                  const std::wstring& listFolder, int& state) {
    // A name may begin or end with blanks: only the line end is taken off.
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    if (IsBlank(line)) return;
    if (state == 0) {
        state = 1;
        if (TrimEnd(line) == L"#EXTM3U") return;
    }
    if (state == 1) {
        state = 2;
        if (line.compare(0, 7, L"#EXTINF") == 0) return;
    }
    // A relative entry is looked for beside the list first (a list moved with its media), then
    // against the process's current folder.
    std::wstring path = line;
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    if (!IsAbsolutePath(line) && !listFolder.empty()) {
        path = JoinPath(listFolder, line);
        attributes = GetFileAttributesW(path.c_str());
    }
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        path = line;
        attributes = GetFileAttributesW(path.c_str());
    }
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        ScanFolder(items, path);
    } else {
        Resolve(items, path, kPlaylistItemFile, false);
    }
    state = 1;
}

void ResolvePathToItems(std::vector<PlaylistItemPtr>& items, IZoQueryInterface* registry,
                        const std::wstring& path, std::int32_t kind, bool plainFile,
                        const StopCheck& stop) {
    PathResolver(registry, stop).Resolve(items, path, kind, plainFile);
}

void ScanFolder(std::vector<PlaylistItemPtr>& items, IZoQueryInterface* registry,
                const std::wstring& folder, const StopCheck& stop) {
    PathResolver(registry, stop).ScanFolder(items, folder);
}

bool ReadM3uList(std::vector<PlaylistItemPtr>& items, IZoQueryInterface* registry,
                 const std::wstring& path, const StopCheck& stop, bool utf8) {
    return PathResolver(registry, stop).ReadM3uList(items, path, utf8);
}
