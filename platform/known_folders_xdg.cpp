/*
 * Maps Windows folder ids to XDG directories. Both public lookups translate their id to a Folder
 * value and hand it to Resolve, which gets the path from FolderPath, creates the directory if
 * asked and converts the result to wide text. Throughout the helpers an empty string means "not
 * found", and each one falls back from environment or configuration to a default under the home
 * folder. Nothing is cached, so a changed environment shows in the next call.
 */
#include "platform/known_folders.h"

#include "platform/wide_text.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

enum class Folder { None, Roaming, Local, Common, Videos, Music };

// A relative value counts as unset, as the XDG rules ask.
std::string AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string HomeFolder() {
    std::string home = AbsoluteEnv("HOME");
    if (!home.empty()) return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when it has no fixed limit; the buffer is then 16384 bytes.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, with found left null. pw_dir points
    // into buffer, so it is copied into the returned string before the buffer goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

std::string BaseFolder(const char* variable, const char* underHome) {
    std::string folder = AbsoluteEnv(variable);
    if (!folder.empty()) return folder;
    std::string home = HomeFolder();
    return home.empty() ? std::string() : home + underHome;
}

// A key of user-dirs.dirs (XDG_VIDEOS_DIR...): a quoted path, absolute or starting with $HOME/.
std::string UserDirsFolder(const std::string& name, const char* underHome) {
    std::string home = HomeFolder();
    std::string config = BaseFolder("XDG_CONFIG_HOME", "/.config");
    if (!config.empty()) {
        std::ifstream dirs(config + "/user-dirs.dirs");
        std::string line;
        // The key includes the equals sign and opening quote, so a commented-out line or a longer
        // key name does not match.
        const std::string key = name + "=\"";
        while (std::getline(dirs, line)) {
            if (line.compare(0, key.size(), key) != 0) continue;
            auto end = line.find('"', key.size());
            if (end == std::string::npos) break;
            std::string value = line.substr(key.size(), end - key.size());
            // substr(5) keeps the slash: with home /home/u, "$HOME/Films" becomes /home/u/Films.
            if (value.compare(0, 6, "$HOME/") == 0 && !home.empty()) return home + value.substr(5);
            if (!value.empty() && value[0] == '/') return value;
            // The first line with the key decides; if its value is unusable the default under home
            // is taken.
            break;
        }
    }
    return home.empty() ? std::string() : home + underHome;
}

std::string FolderPath(Folder folder) {
    switch (folder) {
    case Folder::Roaming: return BaseFolder("XDG_CONFIG_HOME", "/.config");
    case Folder::Local: return BaseFolder("XDG_DATA_HOME", "/.local/share");
    case Folder::Common:
        if (access("/var/lib", W_OK) == 0) return "/var/lib";
        return BaseFolder("XDG_DATA_HOME", "/.local/share");
    case Folder::Videos: return UserDirsFolder("XDG_VIDEOS_DIR", "/Videos");
    case Folder::Music: return UserDirsFolder("XDG_MUSIC_DIR", "/Music");
    case Folder::None: break;
    }
    return {};
}

HRESULT Resolve(Folder folder, bool create, std::wstring& path) {
    std::string found = FolderPath(folder);
    if (found.empty()) return E_FAIL;
    std::error_code ec;
    if (create) std::filesystem::create_directories(found, ec);
    // The errors of create_directories are not looked at; what counts is whether a directory is
    // there afterwards. Without create, a missing folder still gives its path and S_OK.
    if (!std::filesystem::is_directory(found, ec) && create) return E_FAIL;
    path = PlatformUtf8ToWide(found);
    return S_OK;
}

}  // namespace

HRESULT SHGetFolderPathW(HWND, int csidl, HANDLE, DWORD, std::wstring& path) {
    Folder folder = Folder::None;
    // The flag shares the number with the folder: 0x801A is folder 0x1A with creation asked for.
    switch (csidl & ~CSIDL_FLAG_CREATE) {
    case CSIDL_APPDATA: folder = Folder::Roaming; break;
    case CSIDL_LOCAL_APPDATA: folder = Folder::Local; break;
    case CSIDL_COMMON_APPDATA: folder = Folder::Common; break;
    case CSIDL_MYVIDEO: folder = Folder::Videos; break;
    case CSIDL_MYMUSIC: folder = Folder::Music; break;
    default: return E_FAIL;
    }
    return Resolve(folder, (csidl & CSIDL_FLAG_CREATE) != 0, path);
}

HRESULT SHGetKnownFolderPath(const KNOWNFOLDERID& id, DWORD flags, HANDLE, std::wstring& path) {
    Folder folder = Folder::None;
    if (id == FOLDERID_RoamingAppData) folder = Folder::Roaming;
    else if (id == FOLDERID_LocalAppData) folder = Folder::Local;
    else if (id == FOLDERID_ProgramData) folder = Folder::Common;
    else if (id == FOLDERID_Videos) folder = Folder::Videos;
    else if (id == FOLDERID_Music) folder = Folder::Music;
    else return E_INVALIDARG;
    return Resolve(folder, (flags & KF_FLAG_CREATE) != 0, path);
}

DWORD GetTempPathW(DWORD bufferLength, wchar_t* buffer) {
    std::string folder = AbsoluteEnv("TMPDIR");
    if (folder.empty()) folder = "/tmp";
    if (folder.back() != '/') folder += '/';
    const std::wstring path = PlatformUtf8ToWide(folder);
    // With the folder /tmp/ (5 characters) a buffer of 5 gets the answer 6 and stays untouched,
    // while a buffer of 6 is filled and the answer is 5.
    if (!buffer || path.size() + 1 > bufferLength) return static_cast<DWORD>(path.size() + 1);
    path.copy(buffer, path.size());
    buffer[path.size()] = L'\0';
    return static_cast<DWORD>(path.size());
}
