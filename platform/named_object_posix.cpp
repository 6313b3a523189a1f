/*
 * Shares events and mutexes by name between processes through files in a private folder of the
 * user. An open looks in this process's table first, then locks the name's guard file and learns
 * from a lock on the presence file whether the name is in use. An event keeps its state in mapped
 * memory, a mutex in a file lock plus an owner thread. IsSignalled may already take the object;
 * Acquire then confirms that, and Unprobe gives it back. For a mutex, IsSignalled and Acquire need
 * the StateLock held.
 */
#include "platform/named_object.h"

#include "platform/wide_text.h"
#include "platform/win_error.h"
#include "platform/win_sync.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <vector>

namespace kernel {
namespace {

// Two 32-bit words: the state, 0 or 1, then the tag of the event's kind.
constexpr std::size_t kEventFileSize = 8;
constexpr std::uint32_t kManualTag = 1;
constexpr std::uint32_t kAutoTag = 2;

bool IsPrivateFolder(const std::string& path) {
    struct stat st {};
    // lstat does not follow a link, so a link to a folder is refused. Mode 0700 passes, 0750 does
    // not.
    if (::lstat(path.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

std::string MakeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return IsPrivateFolder(path) ? path : std::string();
}

// Names may hold any character; only a safe subset goes into a file name as it is.
std::string EscapeName(const std::wstring& name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Works on UTF-8 bytes: a, backslash, b becomes a%5Cb. The percent sign and the dot are
    // escaped too, so no name can imitate an escape or a suffix such as .guard.
    for (unsigned char c : PlatformWideToUtf8(name)) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '_' || c == '-';
        if (plain) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

int OpenFile(const std::string& path) {
    // Close-on-exec keeps a started program from inheriting the descriptor, and with it the lock.
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// Serialises the creation and opening of one name between processes, so that exactly one of them
// sees the name as new.
class Guard {
public:
    explicit Guard(const std::string& path) : fd_(OpenFile(path)) {
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~Guard() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_;
};

// Holds a shared lock on the presence file while this process has the name open. Answers whether
// the name was open elsewhere already. Called under the name's Guard.
bool TakePresence(int fd, bool* existed) {
    // The exclusive lock is granted only while nobody holds the shared one. The change to shared
    // may let go of the lock for a moment; the Guard keeps other openers out meanwhile.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        *existed = false;
        return ::flock(fd, LOCK_SH) == 0;
    }
    *existed = true;
    return ::flock(fd, LOCK_SH) == 0;
}

class NamedEvent final : public EventLike {
public:
    NamedEvent(int fd, std::uint32_t* words, bool manual)
        : fd_(fd), words_(words), manual_(manual) {}
    // Gives up the presence lock as well, so the next opener may find the name new.
    ~NamedEvent() override {
        ::munmap(words_, kEventFileSize);
        ::close(fd_);
    }
    bool IsShared() const override { return true; }
    bool IsSignalled(DWORD) override {
        std::atomic_ref<std::uint32_t> state(words_[0]);
        if (manual_) return state.load() != 0;
        // An auto-reset event is taken when seen, so that two processes cannot both take it.
        std::uint32_t expected = 1;
        probed_ = state.compare_exchange_strong(expected, 0);
        return probed_;
    }
    // The probe has taken an auto-reset event already; forgetting that makes a later Unprobe leave
    // the state alone.
    void Acquire(DWORD) override { probed_ = false; }
    void Unprobe(DWORD) override {
        if (probed_) std::atomic_ref<std::uint32_t>(words_[0]).store(1);
        probed_ = false;
    }
    void Set() override { std::atomic_ref<std::uint32_t>(words_[0]).store(1); }
    void Reset() override { std::atomic_ref<std::uint32_t>(words_[0]).store(0); }

private:
    int fd_;
    std::uint32_t* words_;
    bool manual_;
    bool probed_ = false;
};

class NamedMutex;
struct OwnedNamedMutexes {
    std::vector<std::weak_ptr<NamedMutex>> list;
    ~OwnedNamedMutexes();
};
thread_local OwnedNamedMutexes t_ownedNamed;

// Owned by one thread of this process at a time, and by one process through the owner file's lock.
class NamedMutex final : public MutexLike, public std::enable_shared_from_this<NamedMutex> {
public:
    NamedMutex(int presenceFd, int ownerFd) : presenceFd_(presenceFd), ownerFd_(ownerFd) {}
    ~NamedMutex() override {
        ::close(ownerFd_);
        ::close(presenceFd_);
    }
    bool IsShared() const override { return true; }
    bool IsSignalled(DWORD tid) override {
        assert(StateLock().HeldByThisThread());
        if (owner_ == tid) return true;
        if (owner_ != 0) return false;
        // The lock belongs to the open file, not to a thread, so it only keeps other processes
        // out; owner_ separates the threads of this one.
        if (!fileLocked_) fileLocked_ = ::flock(ownerFd_, LOCK_EX | LOCK_NB) == 0;
        return fileLocked_;
    }
    void Acquire(DWORD tid) override {
        assert(StateLock().HeldByThisThread());
        if (owner_ == 0) t_ownedNamed.list.push_back(weak_from_this());
        owner_ = tid;
        // An owner that acquires twice has count_ 2 and needs two releases before the file lock
        // goes.
        ++count_;
    }
    void Unprobe(DWORD) override {
        // While the mutex is owned, a probe has taken no new lock, and unlocking would take it
        // from the owner.
        if (owner_ == 0) Unlock();
    }
    bool Release(DWORD tid) override {
        if (owner_ != tid || count_ == 0) return false;
        if (--count_ == 0) {
            owner_ = 0;
            Unlock();
        }
        return true;
    }
    // Reports an abandonment once: reading clears the mark.
    bool TakeAbandoned() override {
        bool was = abandoned_;
        abandoned_ = false;
        return was;
    }
    void Abandon(DWORD tid) {
        // The thread's list may still name mutexes it has released, which another thread may own
        // by now.
        if (owner_ != tid) return;
        owner_ = 0;
        count_ = 0;
        abandoned_ = true;
        Unlock();
    }

private:
    void Unlock() {
        if (fileLocked_) ::flock(ownerFd_, LOCK_UN);
        fileLocked_ = false;
    }
    int presenceFd_;
    int ownerFd_;
    DWORD owner_ = 0;
    unsigned count_ = 0;
    bool fileLocked_ = false;
    bool abandoned_ = false;
};

// Runs when the thread ends. It stands after NamedMutex because it needs the complete class.
OwnedNamedMutexes::~OwnedNamedMutexes() {
    DWORD tid = ::GetCurrentThreadId();
    std::lock_guard lock(StateLock());
    for (auto& weak : list)
        if (auto mutex = weak.lock()) mutex->Abandon(tid);
    NotifyStateChanged();
}

// One object per name inside this process, shared by all its handles.
struct OpenNames {
    // Held through the whole of an open, so two threads cannot make two objects for one name.
    std::mutex mutex;
    // Keyed by kind and path. Weak, so the table itself does not keep a name open.
    std::map<std::string, std::weak_ptr<KernelObject>> objects;
};

OpenNames& Names() {
    static OpenNames names;
    return names;
}

// The caller holds Names().mutex. An entry whose object is gone is dropped and counts as not open.
std::shared_ptr<KernelObject> FindOpen(const std::string& key) {
    auto it = Names().objects.find(key);
    if (it == Names().objects.end()) return nullptr;
    auto object = it->second.lock();
    if (!object) Names().objects.erase(it);
    return object;
}

}  // namespace

std::string SharedObjectFolder() {
    // Worked out once per process: a later change to the environment has no effect, and an empty
    // result stays too.
    static const std::string folder = [] {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime && runtime[0] == '/' && IsPrivateFolder(runtime)) {
            std::string path = MakeFolder(std::string(runtime) + "/reelsmith");
            if (!path.empty()) return path;
        }
        const char* tmp = std::getenv("TMPDIR");
        std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
        // The user id in the name keeps the users of a common temporary folder apart.
        return MakeFolder(base + "/reelsmith-" + std::to_string(::getuid()));
    }();
    return folder;
}

std::shared_ptr<KernelObject> OpenNamedEvent(const std::wstring& name, bool manualReset,
                                             bool initialState, bool create, bool* existed) {
    std::string folder = SharedObjectFolder();
    if (folder.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    std::string base = folder + "/" + EscapeName(name);
    std::lock_guard names(Names().mutex);
    if (auto object = FindOpen("event:" + base)) {
        *existed = true;
        return object;
    }
    if (FindOpen("mutex:" + base)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Held until the return, so no other process gets past its own Guard before the words are set.
    Guard guard(base + ".guard");
    int fd = guard.ok() ? OpenFile(base + ".event") : -1;
    if (fd < 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    bool wasOpen = false;
    struct stat st {};
    if (!TakePresence(fd, &wasOpen) || ::fstat(fd, &st) != 0) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // The presence lock decides, not the file: one left by an earlier run does not count as an
    // open event.
    if (!wasOpen && !create) {
        ::close(fd);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    if (!wasOpen && ::ftruncate(fd, kEventFileSize) != 0) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    if (wasOpen && static_cast<std::size_t>(st.st_size) < kEventFileSize) {
        ::close(fd);
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* map = ::mmap(nullptr, kEventFileSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        ::close(fd);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* words = static_cast<std::uint32_t*>(map);
    // Only the first opener writes, replacing what an earlier run left; a later one would reset a
    // live event.
    if (!wasOpen) {
        std::atomic_ref<std::uint32_t>(words[0]).store(initialState ? 1 : 0);
        std::atomic_ref<std::uint32_t>(words[1]).store(manualReset ? kManualTag : kAutoTag);
    }
    // The file's tag wins over the argument: with tag 1 already there, a caller that passes
    // manualReset false still gets a manual event.
    bool manual = std::atomic_ref<std::uint32_t>(words[1]).load() == kManualTag;
    auto object = std::make_shared<NamedEvent>(fd, words, manual);
    Names().objects["event:" + base] = object;
    *existed = wasOpen;
    return object;
}

std::shared_ptr<KernelObject> OpenNamedMutex(const std::wstring& name, bool* existed) {
    std::string folder = SharedObjectFolder();
    if (folder.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    std::string base = folder + "/" + EscapeName(name);
    std::lock_guard names(Names().mutex);
    if (auto object = FindOpen("mutex:" + base)) {
        *existed = true;
        return object;
    }
    if (FindOpen("event:" + base)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    Guard guard(base + ".guard");
    int presence = guard.ok() ? OpenFile(base + ".mutex") : -1;
    // Ownership needs a file of its own: an exclusive lock on the presence file cannot be had
    // while another process holds its shared one.
    int owner = presence >= 0 ? OpenFile(base + ".owner") : -1;
    bool wasOpen = false;
    if (owner < 0 || !TakePresence(presence, &wasOpen)) {
        if (presence >= 0) ::close(presence);
        if (owner >= 0) ::close(owner);
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // From here the object owns and closes both descriptors. It starts without an owner.
    auto object = std::make_shared<NamedMutex>(presence, owner);
    Names().objects["mutex:" + base] = object;
    *existed = wasOpen;
    return object;
}

}  // namespace kernel
