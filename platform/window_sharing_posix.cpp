/*
 * Lets processes of one user find each other's shared windows and pass WM_COPYDATA between them
 * over local sockets. On the owner's side, the first shared window opens a socket and starts a
 * detached thread, where Listen accepts connections and Serve answers one request on each. On the
 * other side, FindRemoteWindow asks each socket in turn and records a match in remotes, and the
 * handle it returns encodes the place in that list. SendRemoteMessage turns the handle back into a
 * socket path and the owner's own window handle. Both sides share one SharingState, guarded by its
 * mutex.
 */
#include "platform/window_sharing.h"

#include "platform/named_object.h"
#include "platform/wide_text.h"
#include "platform/win_error.h"
#include "platform/win_sync.h"
#include "platform/window_sharing_internal.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace wincore {
namespace {

// A request starts with kMagic and an operation code, and Serve hangs up without an answer if
// either is not one it knows. Both ends must agree on these values and on the order of the fields
// that follow.
constexpr std::uint32_t kMagic = 0x52535742;
constexpr std::uint32_t kOpFind = 1;
constexpr std::uint32_t kOpCopyData = 2;
constexpr std::uint32_t kMaxText = 4096;
constexpr std::uint32_t kMaxCopyData = 4u << 20;
constexpr int kRequestTimeoutSeconds = 5;
// The answer to WM_COPYDATA waits until the owning thread has handled it.
constexpr int kCopyDataTimeoutSeconds = 30;
constexpr const char kSocketPrefix[] = "windows-";
constexpr const char kSocketSuffix[] = ".sock";

struct RemoteWindow {
    std::string socketPath;
    std::uint64_t hwnd = 0;
    DWORD threadId = 0;
    DWORD processId = 0;
};

struct SharingState {
    std::mutex mutex;
    std::set<HWND> shared;
    // Entries are only appended, never removed or reordered, because a remote handle holds the
    // entry's position plus one. Erasing one would make handles already given out point at a
    // different window.
    std::vector<RemoteWindow> remotes;
    std::string socketPath;
    bool listening = false;
};

SharingState& Sharing() {
    static auto* state = new SharingState;  // the listener thread may outlive static destruction
    return *state;
}

void SetTimeouts(int fd, int seconds) {
    timeval tv{};
    tv.tv_sec = seconds;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // A stream socket may take only part of the data, hence the loop. MSG_NOSIGNAL turns a
        // closed peer into an error return; without it, SIGPIPE could end the whole process. A
        // timeout also ends up as false.
        ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, void* data, std::size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        ssize_t n = ::recv(fd, p, size, 0);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the peer closed the connection before all the bytes came, so a partly filled
        // buffer counts as failure.
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Sends the value's raw bytes, which works because both ends run on the same machine. The
// argument's type sets the width on the wire, so the casts at the call sites must match the types
// that the other end reads.
template <class T>
bool Write(int fd, T value) {
    return WriteAll(fd, &value, sizeof value);
}

template <class T>
bool Read(int fd, T* value) {
    return ReadAll(fd, value, sizeof *value);
}

bool WriteText(int fd, const std::string& text) {
    return Write(fd, static_cast<std::uint32_t>(text.size())) &&
           WriteAll(fd, text.data(), text.size());
}

bool ReadText(int fd, std::string* text) {
    std::uint32_t size = 0;
    // The length is checked before the string grows, so a wrong one cannot cause a huge
    // allocation.
    if (!Read(fd, &size) || size > kMaxText) return false;
    text->resize(size);
    return ReadAll(fd, text->data(), size);
}

bool MakeAddress(const std::string& path, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (path.size() >= sizeof address->sun_path) return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Relies on the user id that the kernel recorded for the connection, not on anything the peer
// sends.
bool IsSameUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

// Handles one request. A short, oversized or unknown one returns without a reply; Listen then
// closes the socket, and the client's pending read fails instead of waiting for its timeout.
void Serve(int client) {
    std::uint32_t magic = 0, op = 0;
    if (!Read(client, &magic) || magic != kMagic || !Read(client, &op)) return;
    if (op == kOpFind) {
        std::string className, windowName;
        std::uint8_t hasName = 0;
        if (!ReadText(client, &className) || !Read(client, &hasName) ||
            !ReadText(client, &windowName))
            return;
        std::wstring wideClass = PlatformUtf8ToWide(className),
                     wideName = PlatformUtf8ToWide(windowName);
        // The name field is on the wire even when hasName is 0, which keeps a null name distinct
        // from an empty one.
        HWND found = FindLocalWindow(wideClass.c_str(), hasName ? wideName.c_str() : nullptr, true);
        DWORD processId = 0;
        DWORD threadId = found ? GetWindowThreadProcessId(found, &processId) : 0;
        Write(client, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(found))) &&
            Write(client, threadId) && Write(client, processId);
    } else if (op == kOpCopyData) {
        std::uint64_t hwndValue = 0, tag = 0;
        std::uint32_t size = 0;
        if (!Read(client, &hwndValue) || !Read(client, &tag) || !Read(client, &size) ||
            size > kMaxCopyData)
            return;
        std::vector<BYTE> bytes(size);
        if (!ReadAll(client, bytes.data(), size)) return;
        auto hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(hwndValue));
        std::int64_t result = 0;
        std::uint8_t ok = 0;
        // Both tests are needed: handles stay in the shared set after their window is destroyed,
        // and a live window may never have been shared. When either fails, ok stays 0, which tells
        // a refusal from a window that answered 0.
        if (IsSharedWindow(hwnd) && IsWindow(hwnd)) {
            COPYDATASTRUCT data;
            data.dwData = static_cast<ULONG_PTR>(tag);
            data.cbData = size;
            data.lpData = size ? bytes.data() : nullptr;
            // Blocks the listener thread until the window has answered, so bytes stays valid
            // throughout and other clients wait in the socket's queue meanwhile.
            result = SendMessageW(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
            ok = 1;
        }
        Write(client, result) && Write(client, ok);
    }
}

void Listen(int server) {
    for (;;) {
        int client = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        if (IsSameUser(client)) {
            // Clients are served one after another, so without a time limit one that connects and
            // then stays silent would hold up the rest.
            SetTimeouts(client, kRequestTimeoutSeconds);
            Serve(client);
        }
        ::close(client);
    }
}

void RemoveSocketFile() {
    std::string path = Sharing().socketPath;
    if (!path.empty()) ::unlink(path.c_str());
}

// Under the sharing lock.
bool StartListening(SharingState& state) {
    // One socket serves all the windows of the process, so only the first share gets past this
    // line.
    if (state.listening) return true;
    std::string folder = kernel::SharedObjectFolder();
    if (folder.empty()) return false;
    std::string path = folder + "/" + kSocketPrefix + std::to_string(::getpid()) + kSocketSuffix;
    sockaddr_un address;
    if (!MakeAddress(path, &address)) return false;
    int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (server < 0) return false;
    ::unlink(path.c_str());  // left by an earlier process of the same number
    if (::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(server, 8) != 0) {
        ::close(server);
        return false;
    }
    state.socketPath = path;
    state.listening = true;
    std::atexit(RemoveSocketFile);
    std::thread(Listen, server).detach();
    return true;
}

int Connect(const std::string& path, int timeoutSeconds) {
    sockaddr_un address;
    if (!MakeAddress(path, &address)) return -1;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // close may change errno, and FindRemoteWindow needs the error from connect to decide
        // whether the socket file is stale.
        int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    SetTimeouts(fd, timeoutSeconds);
    return fd;
}

// The sockets of the other sharing processes, in a stable order.
std::vector<std::string> OtherSockets() {
    std::vector<std::string> paths;
    std::string folder = kernel::SharedObjectFolder();
    if (folder.empty()) return paths;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return paths;
    const std::string own = kSocketPrefix + std::to_string(::getpid()) + kSocketSuffix;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        bool ours = name.rfind(kSocketPrefix, 0) == 0 && name.size() > sizeof kSocketSuffix &&
                    name.compare(name.size() - (sizeof kSocketSuffix - 1), std::string::npos,
                                 kSocketSuffix) == 0;
        if (ours && name != own) paths.push_back(folder + "/" + name);
    }
    ::closedir(dir);
    // readdir gives no fixed order. Sorting makes repeated searches ask the processes in the same
    // order; it compares text, so windows-100.sock comes before windows-99.sock.
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace

bool IsSharedWindow(HWND hwnd) {
    SharingState& state = Sharing();
    std::lock_guard lock(state.mutex);
    return state.shared.count(hwnd) != 0;
}

HWND FindRemoteWindow(const wchar_t* className, const wchar_t* windowName) {
    // Values below 0x10000 are class atoms, not pointers to text. Atoms are numbered per process,
    // so one would mean nothing to another process.
    if (!className || reinterpret_cast<std::uintptr_t>(className) < 0x10000) return nullptr;
    for (const std::string& path : OtherSockets()) {
        int fd = Connect(path, kRequestTimeoutSeconds);
        if (fd < 0) {
            // Nobody listens there any more: the process ended without removing it.
            if (errno == ECONNREFUSED || errno == ENOENT) ::unlink(path.c_str());
            continue;
        }
        std::uint64_t hwnd = 0;
        DWORD threadId = 0, processId = 0;
        bool sent = Write(fd, kMagic) && Write(fd, kOpFind) &&
                    WriteText(fd, PlatformWideToUtf8(className)) &&
                    Write(fd, static_cast<std::uint8_t>(windowName ? 1 : 0)) &&
                    WriteText(fd, windowName ? PlatformWideToUtf8(windowName) : std::string());
        bool answered = sent && Read(fd, &hwnd) && Read(fd, &threadId) && Read(fd, &processId);
        ::close(fd);
        if (!answered || hwnd == 0) continue;
        SharingState& state = Sharing();
        std::lock_guard lock(state.mutex);
        auto& remotes = state.remotes;
        auto known = std::find_if(remotes.begin(), remotes.end(), [&](const RemoteWindow& r) {
            return r.socketPath == path && r.hwnd == hwnd;
        });
        // A window found before keeps its entry, so repeated searches return equal handles. The
        // second entry gets kRemoteWindowBit | 2, which FindRemote masks back to 2 and reads as
        // remotes[1]; index 0 stays free to mean no window.
        if (known == remotes.end()) {
            remotes.push_back(RemoteWindow{path, hwnd, threadId, processId});
            known = remotes.end() - 1;
        }
        return reinterpret_cast<HWND>(kRemoteWindowBit |
                                      static_cast<std::uintptr_t>(known - remotes.begin() + 1));
    }
    return nullptr;
}

// Copies the entry out, so callers can do slow socket work without the lock and a growing vector
// cannot invalidate what they hold.
static bool FindRemote(HWND hwnd, RemoteWindow* out) {
    std::size_t index = reinterpret_cast<std::uintptr_t>(hwnd) & ~kRemoteWindowBit;
    SharingState& state = Sharing();
    std::lock_guard lock(state.mutex);
    if (index == 0 || index > state.remotes.size()) return false;
    *out = state.remotes[index - 1];
    return true;
}

// Sends the bytes behind lpData, as the pointer itself has no meaning in another process. wParam
// is not passed on, and the receiver gets 0. Refused arguments and unknown handles set
// ERROR_ACCESS_DENIED; a failed connection, a broken exchange or a refusal by the owner sets
// ERROR_INVALID_WINDOW_HANDLE.
LRESULT SendRemoteMessage(HWND hwnd, UINT msg, WPARAM, LPARAM lParam) {
    RemoteWindow remote;
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (msg != WM_COPYDATA || !data || data->cbData > kMaxCopyData ||
        (data->cbData && !data->lpData) || !FindRemote(hwnd, &remote)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    int fd = Connect(remote.socketPath, kCopyDataTimeoutSeconds);
    if (fd < 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    std::int64_t result = 0;
    std::uint8_t ok = 0;
    bool done = Write(fd, kMagic) && Write(fd, kOpCopyData) && Write(fd, remote.hwnd) &&
                Write(fd, static_cast<std::uint64_t>(data->dwData)) && Write(fd, data->cbData) &&
                WriteAll(fd, data->lpData, data->cbData) && Read(fd, &result) && Read(fd, &ok);
    ::close(fd);
    if (!done || !ok) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return static_cast<LRESULT>(result);
}

// Answers from the ids stored when the window was first found, without contacting the owner, so
// success does not show that the process still runs.
DWORD GetRemoteWindowThreadProcessId(HWND hwnd, DWORD* processId) {
    RemoteWindow remote;
    if (!FindRemote(hwnd, &remote)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (processId) *processId = remote.processId;
    return remote.threadId;
}

}  // namespace wincore

BOOL ShareWindowWithOtherProcesses(HWND hwnd) {
    if (!IsWindow(hwnd) || (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD)) return FALSE;
    wincore::SharingState& state = wincore::Sharing();
    // Held until the handle is in the set: the listener may already be running, but its
    // IsSharedWindow check waits for this lock and so sees the new window.
    std::lock_guard lock(state.mutex);
    if (!wincore::StartListening(state)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    state.shared.insert(hwnd);
    return TRUE;
}
