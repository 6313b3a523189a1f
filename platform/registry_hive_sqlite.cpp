#include "platform/registry_hive.h"

#include "platform/program_log.h"

#include "platform/uri_path.h"
#include "platform/utf16_bytes.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// How long a write waits for another process's transaction before it is kept for later: the
// callers include the window thread.
constexpr int kWriteWaitMs = 200;
// How often kept writes are tried again while another process holds the lock.
constexpr auto kRetryPeriod = std::chrono::milliseconds(500);
// At the end, how long the kept writes may wait for the lock once more.
constexpr int kFinalWaitMs = 10000;

std::vector<BYTE> Blob(const std::wstring& text) {
    return WideToUtf16Bytes(FoldRegistryName(text));
}

std::wstring ParentOf(const std::wstring& path) {
    auto slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt_); }

    bool Prepare(sqlite3* db, const char* sql) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) ==
               SQLITE_OK;
    }
    Statement& Bind(int index, const std::vector<BYTE>& blob) {
        sqlite3_bind_blob(stmt_, index, blob.empty() ? "" : static_cast<const void*>(blob.data()),
                          static_cast<int>(blob.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int index, sqlite3_int64 number) {
        sqlite3_bind_int64(stmt_, index, number);
        return *this;
    }
    int Step() { return sqlite3_step(stmt_); }
    void Reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Resets a statement when the operation that used it ends, whatever the path.
struct ResetOnExit {
    Statement& statement;
    ~ResetOnExit() { statement.Reset(); }
};

// The store's tables and index. Nothing else may be in its file.
constexpr const char* kLayout =
    "CREATE TABLE IF NOT EXISTS reg_keys(path BLOB PRIMARY KEY, parent BLOB NOT NULL) "
    "WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS reg_keys_parent ON reg_keys(parent);"
    "CREATE TABLE IF NOT EXISTS reg_values(key BLOB NOT NULL, name BLOB NOT NULL,"
    " type INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(key, name)) WITHOUT ROWID;";

int Exec(sqlite3* db, const char* sql, std::string& reason) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) reason = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return rc;
}

// Reads the objects of a database other than SQLite's own, without changing anything. Each object
// is named "type name" (names in lower case, as SQL compares them) and described by the parts
// passed to visit in turn: "on " and its table, then for a table each column with its type, NOT
// NULL and key position. Stops with SQLITE_ABORT when visit answers false.
template <class Visit>
int ReadLayout(sqlite3* db, std::string& reason, Visit visit) {
    Statement objects;
    if (!objects.Prepare(
            db,
            "SELECT m.type || ' ' || lower(m.name), lower(m.tbl_name), lower(c.name),"
            " upper(c.type), c.\"notnull\", c.pk FROM sqlite_schema AS m"
            // A view is not compiled: one over a missing table would fail the whole read.
            " LEFT JOIN pragma_table_info(CASE WHEN m.type = 'table' THEN m.name END, 'main') AS c"
            " WHERE m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY m.name, c.cid")) {
        reason = sqlite3_errmsg(db);
        return sqlite3_extended_errcode(db);
    }
    auto text = [&](int column) {
        const auto* value = sqlite3_column_text(objects.get(), column);
        return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
    };
    std::string last;
    int rc;
    while ((rc = objects.Step()) == SQLITE_ROW) {
        std::string object = text(0), part;
        if (object != last) part = "on " + text(1);
        if (sqlite3_column_type(objects.get(), 2) != SQLITE_NULL)
            part += "; " + text(2) + " " + text(3) + " " + text(4) + " " + text(5);
        if (!visit(object, part)) return SQLITE_ABORT;
        last = std::move(object);
    }
    if (rc == SQLITE_DONE) return SQLITE_OK;
    reason = sqlite3_errmsg(db);
    return sqlite3_extended_errcode(db);
}

// SQLITE_OK when every object of the database is one of the store's own, as kLayout makes it;
// *objects, when asked for, tells how many it holds. Compared as it is read, so another program's
// schema costs no more than the store's own.
int CheckLayout(sqlite3* db, std::string& reason, size_t* objects = nullptr) {
    std::map<std::string, std::string> own;
    sqlite3* reference = nullptr;
    int rc = sqlite3_open_v2(":memory:", &reference, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK && (rc = Exec(reference, kLayout, reason)) == SQLITE_OK)
        rc = ReadLayout(reference, reason, [&](const std::string& object, const std::string& part) {
            own[object] += part;
            return true;
        });
    sqlite3_close_v2(reference);
    if (rc != SQLITE_OK) return rc;
    std::map<std::string, std::string> found;
    auto otherLayout = [&](const std::string& object) {
        reason = "its " + object + " is of another layout";
        return false;
    };
    rc = ReadLayout(db, reason, [&](const std::string& object, const std::string& part) {
        auto mine = own.find(object);
        if (mine == own.end()) {
            reason = "it holds another program's " + object.substr(0, object.find(' '));
            return false;
        }
        std::string& description = found[object];
        description += part;
        if (mine->second.compare(0, description.size(), description) == 0) return true;
        return otherLayout(object);
    });
    if (rc != SQLITE_OK) return rc == SQLITE_ABORT ? SQLITE_ERROR : rc;
    for (const auto& [object, description] : found) {
        if (description != own[object]) {
            otherLayout(object);
            return SQLITE_ERROR;
        }
    }
    if (objects) *objects = found.size();
    return SQLITE_OK;
}

bool IsDamage(int rc) { return (rc & 0xFF) == SQLITE_NOTADB || (rc & 0xFF) == SQLITE_CORRUPT; }

// The file as a URI for SQLite, with an empty authority before an absolute path.
std::string FileUri(const std::string& file) {
    return (file.starts_with('/') ? "file://" : "file:") + PercentEncodePath(file);
}

// What the file is, as far as reading it tells. Own includes a store made in part and an empty
// database; Damaged is not a database, or one whose layout cannot be read.
enum class Found { NewOrEmpty, Own, Other, Damaged };

// The files SQLite keeps beside a database: they lie beside the file a link leads to, not beside
// the link.
bool Beside(const std::string& database, const char* suffix) {
    std::error_code ec;
    return std::filesystem::exists(database + suffix, ec);
}

// Reads the file as it is, changing nothing and making no file. A write-ahead log is read through
// its index, which is opened for reading only. Without both, the file alone is read (immutable: no
// locks, no journal, no log), as a connection that heeds them would make the log and its index.
// The file is the database itself, a link already followed.
class ReadAsItIs {
public:
    explicit ReadAsItIs(const std::string& file)
        : file_(file), logged_(Beside(file, "-wal") && Beside(file, "-shm")),
          unfinished_(!logged_ && (Beside(file, "-journal") || Beside(file, "-wal"))) {}

    // A journal, or a log without its index, lies beside the file: it may hold changes that this
    // read misses.
    bool Unfinished() const { return unfinished_; }

    // An SQLite result code; *db, a connection for one thread at a time, is to be closed whatever
    // the result.
    int Open(sqlite3** db) const {
        return sqlite3_open_v2(
            (FileUri(file_) + (logged_ ? "?mode=ro&readonly_shm=1" : "?immutable=1")).c_str(), db,
            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    }

private:
    std::string file_;
    bool logged_;
    bool unfinished_;
};

// Looks at the file before anything opens it for writing: a writer would roll back the journal of
// another program's unfinished change, or make an index beside its write-ahead log. Changes
// nothing and makes no file. The file is the database itself, a link already followed.
Found Look(const std::string& file, std::string& reason) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        if (errno == ENOENT) return Found::NewOrEmpty;
        reason = std::strerror(errno);
        return Found::Other;
    }
    // A FIFO or a device would block the opening, and is nobody's store.
    if (!S_ISREG(info.st_mode)) {
        reason = "it is not a regular file";
        return Found::Other;
    }
    if (info.st_size == 0) return Found::NewOrEmpty;
    // The store makes its tables before its first change, so its own file shows them either way.
    const ReadAsItIs read(file);
    sqlite3* db = nullptr;
    int rc = read.Open(&db);
    size_t objects = 0;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, kWriteWaitMs);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        rc = CheckLayout(db, reason, &objects);
    } else {
        reason = sqlite3_errstr(rc);
    }
    sqlite3_close_v2(db);
    if (rc == SQLITE_OK) {
        if (objects > 0 || !read.Unfinished()) return Found::Own;
        reason = "it is empty, but a journal or log beside it may hold changes";
        return Found::Other;
    }
    // What is unreadable alone may be whole once its journal or log is applied.
    return IsDamage(rc) && !read.Unfinished() ? Found::Damaged : Found::Other;
}

class SqliteHive final : public RegistryHive {
public:
    // close_v2 waits for the statements, which are finalised after this body as members.
    ~SqliteHive() override {
        Flush();
        sqlite3_close_v2(db_);
    }

    // Null with a reason when the file is not a usable hive; *corrupt tells whether the file
    // itself is damaged (it failed the integrity check), as opposed to a file that cannot be
    // opened or written, a busy database or a database of another layout. The file is the
    // database itself, a link already followed.
    static std::shared_ptr<SqliteHive> Open(const std::string& file, std::string& reason,
                                            bool& corrupt) {
        auto hive = std::shared_ptr<SqliteHive>(new SqliteHive(file));
        corrupt = false;
        const bool hadWal = Beside(file, "-wal");
        // A file without write permission opens for reading: its settings are read, and changes
        // stay in memory for the run. In a folder that cannot be written the log and its index
        // cannot be made, which a reader of a write-ahead file needs unless it takes the file as
        // it is (immutable: nobody can change it without writing the folder).
        std::string folder = std::filesystem::path(file).parent_path().string();
        const bool folderWritable = ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
        const ReadAsItIs read(file);
        std::error_code ec;
        int rc;
        if (!folderWritable && !read.Unfinished() && std::filesystem::exists(file, ec)) {
            rc = read.Open(&hive->db_);
        } else {
            rc = sqlite3_open_v2(file.c_str(), &hive->db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        }
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(hive->db_, kWriteWaitMs);
            hive->readOnly_ = sqlite3_db_readonly(hive->db_, "main") == 1;
            rc = hive->Setup(reason, corrupt);
            // A file that is not used is left as it was: the last connection's close would copy
            // a write-ahead log it found into the file. One that reading made is removed by the
            // close all the same, as it holds nothing.
            if (rc != SQLITE_OK && hadWal)
                sqlite3_db_config(hive->db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        } else {
            reason = sqlite3_errstr(rc);
        }
        return rc == SQLITE_OK ? hive : nullptr;
    }

    LSTATUS CreateKey(const std::wstring& path, bool* created) override {
        std::unique_lock lock(mutex_);
        const bool isNew = !KeyExistsHere(path);
        const LSTATUS result = Write({Change::CreateKey, FoldRegistryName(path), {}, {}}, lock);
        if (result == ERROR_SUCCESS && created) *created = isNew;
        return result;
    }

    LSTATUS OpenKey(const std::wstring& path) override {
        std::lock_guard lock(mutex_);
        return KeyExistsHere(path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    }

    LSTATUS QueryValue(const std::wstring& path, const std::wstring& name,
                       RegistryValue& value) override {
        std::lock_guard lock(mutex_);
        return QueryHere(path, name, value);
    }

    LSTATUS SetValue(const std::wstring& path, const std::wstring& name,
                     const RegistryValue& value) override {
        std::unique_lock lock(mutex_);
        if (!KeyExistsHere(path)) return ERROR_KEY_DELETED;
        return Write({Change::SetValue, FoldRegistryName(path), FoldRegistryName(name), value},
                     lock);
    }

    LSTATUS DeleteValue(const std::wstring& path, const std::wstring& name) override {
        std::unique_lock lock(mutex_);
        RegistryValue ignored;
        const LSTATUS found = QueryHere(path, name, ignored);
        if (found != ERROR_SUCCESS)
            return found == ERROR_KEY_DELETED ? ERROR_FILE_NOT_FOUND : found;
        return Write({Change::DeleteValue, FoldRegistryName(path), FoldRegistryName(name), {}},
                     lock);
    }

    LSTATUS DeleteKey(const std::wstring& path) override {
        std::lock_guard lock(mutex_);
        if (path.empty()) return ERROR_ACCESS_DENIED;
        // Rare enough to be done at once or refused: the kept changes go first, in their order.
        if (readOnly_ || !WriteKept()) return ERROR_REGISTRY_IO_FAILED;
        if (!Begin()) return Fail("delete key");
        LSTATUS result = ERROR_SUCCESS;
        if (!KeyExists(path)) {
            result = ERROR_FILE_NOT_FOUND;
        } else {
            ResetOnExit reset{selectChild_};
            if (selectChild_.Bind(1, Blob(path)).Step() == SQLITE_ROW) result = ERROR_ACCESS_DENIED;
        }
        if (result != ERROR_SUCCESS) {
            Rollback();
            return result;
        }
        ResetOnExit resetKey{deleteKey_};
        ResetOnExit resetValues{deleteKeyValues_};
        if (deleteKeyValues_.Bind(1, Blob(path)).Step() != SQLITE_DONE ||
            deleteKey_.Bind(1, Blob(path)).Step() != SQLITE_DONE || !Commit())
            return Fail("delete key");
        return ERROR_SUCCESS;
    }

    bool KeepsChanges() const override { return !readOnly_; }

private:
    // A change not yet in the file; names folded.
    struct Change {
        enum Kind { CreateKey, SetValue, DeleteValue } kind;
        std::wstring path;
        std::wstring name;
        RegistryValue value;
    };

    explicit SqliteHive(std::string file) : file_(std::move(file)) {}

    // Whether the key exists, counting the kept changes.
    bool KeyExistsHere(const std::wstring& path) {
        const std::wstring folded = FoldRegistryName(path);
        for (const Change& change : kept_)
            if (change.kind == Change::CreateKey &&
                (change.path == folded ||
                 change.path.compare(0, folded.size() + 1, folded + L"\\") == 0))
                return true;
        return KeyExists(path);
    }

    // The value, counting the kept changes.
    LSTATUS QueryHere(const std::wstring& path, const std::wstring& name, RegistryValue& value) {
        const std::wstring foldedPath = FoldRegistryName(path);
        const std::wstring foldedName = FoldRegistryName(name);
        for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
            if (it->kind == Change::CreateKey || it->path != foldedPath || it->name != foldedName)
                continue;
            if (it->kind == Change::DeleteValue) return ERROR_FILE_NOT_FOUND;
            value = it->value;
            return ERROR_SUCCESS;
        }
        ResetOnExit reset{selectValue_};
        int rc = selectValue_.Bind(1, Blob(path)).Bind(2, Blob(name)).Step();
        if (rc == SQLITE_DONE)
            return KeyExistsHere(path) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
        if (rc != SQLITE_ROW) return Fail("read");
        value.type = static_cast<DWORD>(sqlite3_column_int64(selectValue_.get(), 0));
        auto* bytes = static_cast<const BYTE*>(sqlite3_column_blob(selectValue_.get(), 1));
        value.data.assign(bytes, bytes + sqlite3_column_bytes(selectValue_.get(), 1));
        return ERROR_SUCCESS;
    }

    // Writes the change now, or keeps it when another process holds the lock past the short wait
    // (a later retry writes it) or the file is read-only. Keeps the order of changes.
    LSTATUS Write(Change change, std::unique_lock<std::mutex>& lock) {
        if (readOnly_) {
            kept_.push_back(std::move(change));
            return ERROR_SUCCESS;
        }
        if (kept_.empty()) {
            if (Begin()) {
                if (Apply(change) && Commit()) return ERROR_SUCCESS;
                return Fail("write");
            }
            if ((sqlite3_errcode(db_) & 0xFF) != SQLITE_BUSY) return Fail("write");
        }
        kept_.push_back(std::move(change));
        StartRetries(lock);
        return ERROR_SUCCESS;
    }

    // Inside a transaction.
    bool Apply(const Change& change) {
        switch (change.kind) {
        case Change::CreateKey: {
            for (std::wstring k = change.path; !k.empty(); k = ParentOf(k)) {
                ResetOnExit reset{insertKey_};
                if (insertKey_.Bind(1, Blob(k)).Bind(2, Blob(ParentOf(k))).Step() != SQLITE_DONE)
                    return false;
            }
            return true;
        }
        case Change::SetValue: {
            // The key went meanwhile (another process deleted it): the value goes with it.
            if (!KeyExists(change.path)) return true;
            ResetOnExit reset{upsertValue_};
            upsertValue_.Bind(1, Blob(change.path)).Bind(2, Blob(change.name));
            upsertValue_.Bind(3, static_cast<sqlite3_int64>(change.value.type))
                .Bind(4, change.value.data);
            return upsertValue_.Step() == SQLITE_DONE;
        }
        case Change::DeleteValue: {
            ResetOnExit reset{deleteValue_};
            return deleteValue_.Bind(1, Blob(change.path)).Bind(2, Blob(change.name)).Step() ==
                   SQLITE_DONE;
        }
        }
        return false;
    }

    // Writes the kept changes in one transaction; true when none is left.
    bool WriteKept() {
        if (kept_.empty()) return true;
        if (readOnly_ || !Begin()) return false;
        for (const Change& change : kept_) {
            if (!Apply(change)) {
                Fail("write");
                return false;
            }
        }
        if (!Commit()) return false;
        kept_.clear();
        return true;
    }

    void StartRetries(std::unique_lock<std::mutex>&) {
        if (retries_.joinable()) {
            wake_.notify_all();
            return;
        }
        retries_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            while (!stopping_) {
                if (kept_.empty()) wake_.wait(lock, [this] { return stopping_ || !kept_.empty(); });
                else wake_.wait_for(lock, kRetryPeriod, [this] { return stopping_; });
                if (stopping_) continue;
                // The period is the wait: a try that found the file locked must not hold mutex_,
                // and with it the window thread's reads, for the busy timeout as well.
                sqlite3_busy_timeout(db_, 0);
                WriteKept();
                sqlite3_busy_timeout(db_, kWriteWaitMs);
            }
        });
    }

    // Stops the retries and writes what is kept, waiting longer for the lock this once.
    void Flush() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (retries_.joinable()) retries_.join();
        std::lock_guard lock(mutex_);
        if (kept_.empty() || readOnly_) return;
        sqlite3_busy_timeout(db_, kFinalWaitMs);
        if (!WriteKept())
            ReportToProgramLog(log_component::kSettings,
                               "%s: %zu changes could not be written: the file stayed locked",
                               file_.c_str(), kept_.size());
    }

    int Setup(std::string& reason, bool& corrupt) {
        // Only the store's own file or a new one gets here (Look). quick_check reads every page, so
        // a damaged file is found here and not halfway through a run.
        Statement check;
        int rc = check.Prepare(db_, "PRAGMA quick_check") ? check.Step()
                                                          : sqlite3_extended_errcode(db_);
        if (rc != SQLITE_ROW) {
            reason = sqlite3_errmsg(db_);
            rc = sqlite3_extended_errcode(db_);
            corrupt = IsDamage(rc);
            return rc;
        }
        const char* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        if (!verdict || std::string(verdict) != "ok") {
            reason = std::string("integrity check failed: ") + (verdict ? verdict : "");
            corrupt = true;
            return SQLITE_CORRUPT;
        }
        check.Reset();
        // Once more with what the look could not read (a journal rolled back, a log without its
        // index), before anything is written. A new or empty file, or one made in part, gets what
        // it lacks.
        if ((rc = CheckLayout(db_, reason)) != SQLITE_OK) return rc;
        if ((rc = Exec(db_, kLayout, reason)) != SQLITE_OK) return rc;
        // Write-ahead logging lets readers of other processes go on while one of them writes.
        if (!readOnly_ && (rc = Exec(db_, "PRAGMA journal_mode=WAL", reason)) != SQLITE_OK)
            return rc;
        if ((rc = Exec(db_, "PRAGMA synchronous=NORMAL", reason)) != SQLITE_OK) return rc;
        const std::pair<Statement*, const char*> statements[] = {
            {&selectKey_, "SELECT 1 FROM reg_keys WHERE path = ?1"},
            {&insertKey_, "INSERT OR IGNORE INTO reg_keys(path, parent) VALUES(?1, ?2)"},
            {&selectValue_, "SELECT type, data FROM reg_values WHERE key = ?1 AND name = ?2"},
            {&upsertValue_,
             "INSERT OR REPLACE INTO reg_values(key, name, type, data) VALUES(?1, ?2, ?3, ?4)"},
            {&deleteValue_, "DELETE FROM reg_values WHERE key = ?1 AND name = ?2"},
            {&selectChild_, "SELECT 1 FROM reg_keys WHERE parent = ?1 LIMIT 1"},
            {&deleteKey_, "DELETE FROM reg_keys WHERE path = ?1"},
            {&deleteKeyValues_, "DELETE FROM reg_values WHERE key = ?1"},
        };
        for (auto& [statement, sql] : statements) {
            if (!statement->Prepare(db_, sql)) {
                reason = sqlite3_errmsg(db_);
                return SQLITE_ERROR;
            }
        }
        return SQLITE_OK;
    }

    // The root always exists; other keys when they have a row.
    bool KeyExists(const std::wstring& path) {
        if (path.empty()) return true;
        ResetOnExit reset{selectKey_};
        return selectKey_.Bind(1, Blob(path)).Step() == SQLITE_ROW;
    }

    // IMMEDIATE takes the write lock at once, so two writers never deadlock upgrading read locks.
    bool Begin() {
        return sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    bool Commit() {
        if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
        Rollback();
        return false;
    }
    void Rollback() {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }

    LSTATUS Fail(const char* what) {
        ReportToProgramLog(log_component::kSettings, "%s: %s failed: %s", file_.c_str(), what,
                           sqlite3_errmsg(db_));
        Rollback();
        return ERROR_REGISTRY_IO_FAILED;
    }

    std::string file_;
    sqlite3* db_ = nullptr;
    bool readOnly_ = false;
    std::mutex mutex_;  // guards db_, the statements, kept_ and stopping_
    Statement selectKey_, insertKey_, selectValue_, upsertValue_, deleteValue_, selectChild_,
        deleteKey_, deleteKeyValues_;
    // Changes not yet in the file, oldest first; reads see them.
    std::vector<Change> kept_;
    bool stopping_ = false;
    std::condition_variable wake_;
    // Writes the kept changes once the lock is free; started by the first change kept.
    std::thread retries_;
};

std::string AsideName(const std::string& file) {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string aside = file + ".corrupt-" + stamp;
    for (int n = 2; std::filesystem::exists(aside); ++n)
        aside = file + ".corrupt-" + stamp + "-" + std::to_string(n);
    return aside;
}

// Serialises opening (and the recovery of a damaged file) between processes.
class OpenLock {
public:
    explicit OpenLock(const std::string& file)
        : fd_(::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~OpenLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenLock(const OpenLock&) = delete;
    OpenLock& operator=(const OpenLock&) = delete;

private:
    int fd_;
};

}  // namespace

std::shared_ptr<RegistryHive> OpenFileHive(const std::string& file, std::string* unused) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    OpenLock lock(file);
    // SQLite keeps the log, its index and a journal beside the file a link leads to: the look and
    // the opening see that file, resolved once so that both see the same one.
    std::string database = file;
    if (std::filesystem::exists(file, ec)) {
        std::filesystem::path resolved = std::filesystem::canonical(file, ec);
        if (!ec) database = resolved.string();
    }
    std::string reason;
    bool corrupt = false;
    const Found found = Look(database, reason);
    if (found == Found::NewOrEmpty || found == Found::Own) {
        if (auto hive = SqliteHive::Open(database, reason, corrupt)) {
            // Here only: the program names a read-only store in its log itself
            // (ReadOnlyRegistryFile) once the log window listens, which is after the store opens.
            if (!hive->KeepsChanges())
                std::fprintf(stderr,
                             "registry: %s is read-only; settings are read from it, changes are "
                             "kept for this run only\n",
                             file.c_str());
            return hive;
        }
    }
    if ((found == Found::Damaged || corrupt) && std::filesystem::exists(file, ec)) {
        // A link is moved aside, not the file it leads to, which keeps its place and the files
        // beside it.
        const std::string aside = AsideName(file);
        if (std::rename(file.c_str(), aside.c_str()) == 0) {
            // The journal files belong to the damaged file; a fresh hive must not replay them.
            for (const char* suffix : {"-wal", "-shm"})
                if (std::filesystem::exists(file + suffix, ec))
                    std::rename((file + suffix).c_str(), (aside + suffix).c_str());
            ReportToProgramLog(
                log_component::kSettings,
                "%s is not a readable settings store (%s); kept as %s, starting afresh",
                file.c_str(), reason.c_str(), aside.c_str());
            if (auto hive = SqliteHive::Open(file, reason, corrupt)) return hive;
        }
    }
    // Before the log window listens, as a rule: the program says it there too (UnusedRegistryFile).
    ReportToProgramLog(log_component::kSettings,
                       "cannot use %s (%s); the file is left as it is and settings are kept for "
                       "this run only",
                       file.c_str(), reason.c_str());
    if (unused) *unused = reason;
    return MakeMemoryHive();
}
