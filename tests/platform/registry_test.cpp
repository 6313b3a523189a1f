#include "platform/registry.h"

#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// Sets a REG_DWORD through a fresh handle, as the settings store does for every access.
LSTATUS WriteDword(const wchar_t* keyPath, const wchar_t* name, DWORD value) {
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, keyPath, 0, nullptr,
                                     REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &key,
                                     nullptr);
    if (status != ERROR_SUCCESS) return status;
    status = RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                            sizeof value);
    RegCloseKey(key);
    return status;
}

// The REG_DWORD, or -1 when it cannot be read.
long long ReadDword(const wchar_t* keyPath, const wchar_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
    DWORD type = 0, value = 0, size = sizeof value;
    LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value),
                                      &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS && type == REG_DWORD && size == 4 ? value : -1;
}

class RegistryCalls : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam()) SetRegistryStorageFolder(dir_.path().string());
        else UseMemoryRegistry();
    }
    void TearDown() override { UseMemoryRegistry(); }

    test::TempDir dir_;
};

}  // namespace

TEST_P(RegistryCalls, KeysAreCreatedWithTheirParentsAndFoundWithoutRegardToCase) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Maker\\Product", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    DWORD disposition = 0;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Maker\\Product", 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &key, &disposition),
        ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);

    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\maker\\PRODUCT", 0, nullptr,
                              REG_OPTION_NON_VOLATILE, KEY_READ, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(key);

    HKEY parent = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Maker", 0, KEY_READ, &parent),
              ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExW(parent, L"product", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    RegCloseKey(parent);
    // Each other root is a separate hive.
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT}) {
        EXPECT_EQ(RegOpenKeyExW(root, L"Software\\Maker", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
        ASSERT_EQ(RegCreateKeyExW(root, L"CLSID\\{1}", 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_READ, nullptr, &key, &disposition),
                  ERROR_SUCCESS);
        EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
        RegCloseKey(key);
    }
}

TEST_P(RegistryCalls, ValuesKeepTheirTypeAndBytes) {
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\T", 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_WRITE, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    const BYTE text[] = {'a', 0, 'b', 0, 0, 0};
    ASSERT_EQ(RegSetValueExW(key, L"Name", 0, REG_SZ, text, sizeof text), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);

    DWORD type = 0, size = 0;
    ASSERT_EQ(RegQueryValueExW(key, L"NAME", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, sizeof text);
    BYTE small[2] = {};
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExW(key, L"Name", nullptr, &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof text);
    std::vector<BYTE> buffer(16, 0xEE);
    size = static_cast<DWORD>(buffer.size());
    ASSERT_EQ(RegQueryValueExW(key, L"Name", nullptr, &type, buffer.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(std::vector<BYTE>(buffer.begin(), buffer.begin() + size),
              std::vector<BYTE>(text, text + sizeof text));

    size = 4;
    ASSERT_EQ(RegQueryValueExW(key, L"", nullptr, &type, buffer.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(size, 0u);

    EXPECT_EQ(RegDeleteValueW(key, L"name"), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(key, L"Name", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueW(key, L"name"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_P(RegistryCalls, RefusesWritesWithoutAccessAndOnDeletedKeys) {
    HKEY readOnly = nullptr, writable = nullptr, child = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"A\\B", 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_READ | KEY_WRITE, nullptr, &child, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"A", 0, KEY_READ, &readOnly), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"A", 0, KEY_READ | KEY_WRITE, &writable),
              ERROR_SUCCESS);
    const DWORD one = 1;
    EXPECT_EQ(RegSetValueExW(readOnly, L"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
              ERROR_ACCESS_DENIED);

    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"A"), ERROR_ACCESS_DENIED);  // it has a sub-key
    EXPECT_EQ(RegDeleteKeyW(writable, L"b"), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(child, L"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
              ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteKeyW(writable, L"b"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"A"), ERROR_SUCCESS);
    for (HKEY key : {readOnly, writable, child}) RegCloseKey(key);
    EXPECT_EQ(RegSetValueExW(writable, L"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
              ERROR_INVALID_HANDLE);
}

INSTANTIATE_TEST_SUITE_P(MemoryAndFile, RegistryCalls, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "File" : "Memory";
                         });

TEST(RegistryFile, ValuesSurviveReopening) {
    test::TempDir dir;
    SetRegistryStorageFolder(dir.path().string());
    ASSERT_EQ(WriteDword(L"Software\\Maker\\Product\\General", L"Count", 42), ERROR_SUCCESS);
    // Pointing at the folder again opens the hive afresh, as a new run would.
    SetRegistryStorageFolder(dir.path().string());
    EXPECT_EQ(ReadDword(L"Software\\Maker\\Product\\General", L"Count"), 42);
    UseMemoryRegistry();
    EXPECT_EQ(ReadDword(L"Software\\Maker\\Product\\General", L"Count"), -1);
}

namespace {

// Writes a database file through SQLite itself, bypassing the settings store.
void WriteDatabase(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

std::vector<std::filesystem::path> FilesAside(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> aside;
    for (auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("current-user.reg.corrupt-", 0) == 0)
            aside.push_back(entry.path());
    return aside;
}

}  // namespace

TEST(RegistryFile, OnlyADamagedFileIsMovedAsideOtherFailuresLeaveItAlone) {
    enum class Kind { Garbage, OwnDamagedPage, OtherDamagedPage, Folder, OtherLayout };
    const struct {
        const char* what;
        Kind kind;
        bool damaged;
    } cases[] = {
        {"not a database", Kind::Garbage, true},
        {"the store's own file that fails its integrity check", Kind::OwnDamagedPage, true},
        // Only the store's own file is checked: another program's is not opened for writing.
        {"another program's database with a damaged page", Kind::OtherDamagedPage, false},
        {"a folder where the file should be (cannot be opened)", Kind::Folder, false},
        {"a database of another layout", Kind::OtherLayout, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::filesystem::path hive = dir.path() / "current-user.reg";
        std::filesystem::path kept = hive;  // the file whose bytes must survive
        switch (c.kind) {
        case Kind::Garbage: dir.Write("current-user.reg", std::string(8192, 'x')); break;
        case Kind::OwnDamagedPage: {
            SetRegistryStorageFolder(dir.path().string());
            for (int i = 0; i < 300; ++i)
                ASSERT_EQ(WriteDword(L"Software\\Values",
                                     (std::wstring(100, L'n') + std::to_wstring(i)).c_str(), i),
                          ERROR_SUCCESS);
            UseMemoryRegistry();
            // A page in the middle, past the first, which holds the layout.
            std::string bytes = test::ReadFileBytes(hive);
            const size_t page = bytes.size() / 4096 / 2;
            ASSERT_GE(page, 2u);
            std::fill_n(bytes.begin() + page * 4096, 4096, '\x5A');
            dir.Write("current-user.reg", bytes);
            break;
        }
        case Kind::OtherDamagedPage: {
            WriteDatabase(
                hive,
                "PRAGMA page_size=1024; CREATE TABLE t(v TEXT);"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)"
                " INSERT INTO t SELECT printf('%0100d', i) FROM n;");
            std::string bytes = test::ReadFileBytes(hive);
            ASSERT_GT(bytes.size(), 4096u);
            std::fill(bytes.begin() + 2048, bytes.begin() + 4096, '\x5A');
            dir.Write("current-user.reg", bytes);
            break;
        }
        case Kind::Folder: kept = dir.Write("current-user.reg/inside", "not to lose"); break;
        case Kind::OtherLayout:
            WriteDatabase(hive,
                          "CREATE TABLE reg_keys(name TEXT); INSERT INTO reg_keys VALUES('mine');");
            break;
        }
        const std::string before = test::ReadFileBytes(kept);

        SetRegistryStorageFolder(dir.path().string());
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadDword(L"Software\\X", L"v"), -1);
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find("current-user.reg"), std::string::npos) << message;
        // The run goes on with defaults and can change them.
        ASSERT_EQ(WriteDword(L"Software\\X", L"v", 7), ERROR_SUCCESS);

        const std::vector<std::filesystem::path> aside = FilesAside(dir.path());
        if (c.damaged) {
            EXPECT_NE(message.find("kept as"), std::string::npos) << message;
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(test::ReadFileBytes(aside[0]), before);
            // A fresh store took its place and keeps what is written.
            SetRegistryStorageFolder(dir.path().string());
            EXPECT_EQ(ReadDword(L"Software\\X", L"v"), 7);
        } else {
            EXPECT_NE(message.find("left as it is"), std::string::npos) << message;
            EXPECT_TRUE(aside.empty());
            EXPECT_EQ(test::ReadFileBytes(kept), before);
        }
        UseMemoryRegistry();
    }
}

namespace {

// The files of the folder, each with its size and a hash of its bytes (short in a failure's
// message), the store's own lock file left out.
std::map<std::string, std::string> FolderFiles(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".lock")) continue;
        const std::string bytes = test::ReadFileBytes(entry.path());
        files[name] = std::to_string(bytes.size()) + " bytes, hash " +
                      std::to_string(std::hash<std::string>{}(bytes));
    }
    return files;
}

bool HasStoreTables(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    bool tables = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
                  sqlite3_exec(db,
                               "SELECT key, name, type, data FROM reg_values;"
                               "SELECT path, parent FROM reg_keys",
                               nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return tables;
}

// A database in write-ahead mode whose log was not yet copied into it, as its program leaves it
// when it is still running or was killed: the files are copied while a connection holds them.
// Without withIndex the log's index is left out, as when it was removed or lost.
void WriteDatabaseWithLog(const std::filesystem::path& file, const char* sql, bool withIndex) {
    const std::filesystem::path source = file.string() + ".source";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(source.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    for (const char* suffix : {"", "-wal", "-shm"})
        if (withIndex || std::string_view(suffix) != "-shm")
            std::filesystem::copy_file(source.string() + suffix, file.string() + suffix);
    ASSERT_GT(std::filesystem::file_size(file.string() + "-wal"), 0u);
    sqlite3_close(db);
}

// A database whose program died in the middle of a change: part of the change is in the file, and
// the journal beside it holds the pages as they were, so that the next writer rolls it back.
void WriteDatabaseWithJournal(const std::filesystem::path& file, const char* sql) {
    const std::filesystem::path source = file.string() + ".source";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(source.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // A cache of a few pages writes the change into the file before it is committed.
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA cache_size=2; BEGIN; CREATE TABLE pending(v);"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
                           " WHERE i < 500) INSERT INTO pending SELECT zeroblob(400) FROM n;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    for (const char* suffix : {"", "-journal"})
        std::filesystem::copy_file(source.string() + suffix, file.string() + suffix);
    sqlite3_close(db);
    // A journal counts only once its header is written, which the first write into the file does.
    const std::string journal = test::ReadFileBytes(file.string() + "-journal");
    ASSERT_FALSE(journal.empty());
    ASSERT_NE(journal[0], '\0');
}

}  // namespace

// The store reads a file's layout without opening it for writing, and makes its tables or switches
// it to write-ahead logging only after that: another program's database, with its journal or its
// write-ahead log, keeps every byte and gets no index beside its log, as the log line says it is
// left as it is. The store's own file is used as it is, and one made in part is completed.
TEST(RegistryFile, ADatabaseOfAnotherLayoutKeepsItsBytesWhileTheStoresOwnIsUsedOrCompleted) {
    enum class Made {
        BySqlite,
        BySqliteWithJournal,
        BySqliteWithLog,
        BySqliteWithLogOnly,
        LinkToSqliteWithLog,
        ByTheStore,
        LinkToTheStore,
        Empty
    };
    enum class Outcome { Kept, Used, Completed };
    const struct {
        const char* what;
        Made made;
        const char* sql;  // the other program's schema, or what is done to the store's file
        Outcome outcome;
        const char* reason;  // in the log line of a kept file
    } cases[] = {
        {"another program's table named reg_values", Made::BySqlite,
         "PRAGMA journal_mode=DELETE; CREATE TABLE reg_values(x);"
         "INSERT INTO reg_values VALUES(1);",
         Outcome::Kept, "its table reg_values is of another layout"},
        {"unrelated tables only", Made::BySqlite,
         "CREATE TABLE songs(title TEXT); CREATE TABLE albums(name TEXT);"
         "INSERT INTO songs VALUES('one');",
         Outcome::Kept, "it holds another program's table"},
        {"the store's tables, one with a column more", Made::BySqlite,
         "CREATE TABLE reg_keys(path BLOB PRIMARY KEY, parent BLOB NOT NULL) WITHOUT ROWID;"
         "CREATE TABLE reg_values(key BLOB NOT NULL, name BLOB NOT NULL, type INTEGER NOT NULL,"
         " data BLOB NOT NULL, note TEXT, PRIMARY KEY(key, name)) WITHOUT ROWID;",
         Outcome::Kept, "its table reg_values is of another layout"},
        {"another program's database in write-ahead mode", Made::BySqlite,
         "PRAGMA journal_mode=WAL; CREATE TABLE songs(title TEXT);", Outcome::Kept,
         "it holds another program's table"},
        {"another program's database with a write-ahead log not yet copied in",
         Made::BySqliteWithLog, "CREATE TABLE songs(title TEXT); INSERT INTO songs VALUES('one');",
         Outcome::Kept, "it holds another program's table"},
        // A writer would roll the change back.
        {"another program's database with a hot journal beside it", Made::BySqliteWithJournal,
         "CREATE TABLE songs(title TEXT); INSERT INTO songs VALUES('one');", Outcome::Kept,
         "it holds another program's table"},
        // Any reader that heeds the log would make its index; this one's tables are all in the log.
        {"another program's database with a write-ahead log but no index of it",
         Made::BySqliteWithLogOnly,
         "CREATE TABLE songs(title TEXT); INSERT INTO songs VALUES('one');", Outcome::Kept,
         "it is empty, but a journal or log beside it may hold changes"},
        // SQLite keeps the log and its index beside the link's target, not beside the link.
        {"a link to another program's database with a write-ahead log not yet copied in",
         Made::LinkToSqliteWithLog,
         "CREATE TABLE songs(title TEXT); CREATE INDEX by_title ON songs(title);"
         "INSERT INTO songs VALUES('one'), ('two'), ('three');",
         Outcome::Kept, "it holds another program's index"},
        {"the store's own file", Made::ByTheStore, nullptr, Outcome::Used, ""},
        {"a link to the store's own file", Made::LinkToTheStore, nullptr, Outcome::Used, ""},
        {"the store's own file without its values table", Made::ByTheStore, "DROP TABLE reg_values",
         Outcome::Completed, ""},
        {"an empty file", Made::Empty, nullptr, Outcome::Completed, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir, elsewhere;
        const std::filesystem::path file = dir.path() / "current-user.reg";
        const std::filesystem::path target = elsewhere.path() / "songs.db";
        switch (c.made) {
        case Made::BySqlite: WriteDatabase(file, c.sql); break;
        case Made::BySqliteWithJournal: WriteDatabaseWithJournal(file, c.sql); break;
        case Made::BySqliteWithLog: WriteDatabaseWithLog(file, c.sql, true); break;
        case Made::BySqliteWithLogOnly: WriteDatabaseWithLog(file, c.sql, false); break;
        case Made::LinkToSqliteWithLog:
            WriteDatabaseWithLog(target, c.sql, true);
            std::filesystem::create_symlink(target, file);
            break;
        case Made::ByTheStore:
            SetRegistryStorageFolder(dir.path().string());
            ASSERT_EQ(WriteDword(L"Software\\X", L"v", 42), ERROR_SUCCESS);
            UseMemoryRegistry();
            if (c.sql) WriteDatabase(file, c.sql);
            break;
        case Made::LinkToTheStore:
            SetRegistryStorageFolder(elsewhere.path().string());
            ASSERT_EQ(WriteDword(L"Software\\X", L"v", 42), ERROR_SUCCESS);
            UseMemoryRegistry();
            std::filesystem::create_symlink(elsewhere.path() / "current-user.reg", file);
            break;
        case Made::Empty: dir.Write("current-user.reg", ""); break;
        }
        auto files = [&] {
            auto all = FolderFiles(dir.path());
            for (auto& [name, bytes] : FolderFiles(elsewhere.path()))
                all["elsewhere/" + name] = bytes;
            return all;
        };
        const auto before = files();

        // A start and close of the store.
        SetRegistryStorageFolder(dir.path().string());
        testing::internal::CaptureStderr();
        const long long read = ReadDword(L"Software\\X", L"v");
        const std::string message = testing::internal::GetCapturedStderr();
        // What the program's start asks to say it in the log window too.
        std::string reason;
        const std::string unused = UnusedRegistryFile(HKEY_CURRENT_USER, &reason);
        UseMemoryRegistry();

        switch (c.outcome) {
        case Outcome::Kept:
            EXPECT_EQ(read, -1);
            EXPECT_EQ(unused, file.string());
            EXPECT_EQ(reason, c.reason);
            EXPECT_NE(message.find("cannot use " + file.string() + " (" + c.reason +
                                   "); the file is left as it is"),
                      std::string::npos)
                << message;
            EXPECT_EQ(files(), before);
            // Its program, opening it again, finds every row: the store neither loses the log nor
            // copies it in.
            if (c.made == Made::LinkToSqliteWithLog) {
                sqlite3* db = nullptr;
                ASSERT_EQ(sqlite3_open_v2(target.c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
                          SQLITE_OK);
                EXPECT_EQ(sqlite3_exec(db, "SELECT title FROM songs", nullptr, nullptr, nullptr),
                          SQLITE_OK);
                sqlite3_stmt* count = nullptr;
                ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM songs", -1, &count, nullptr),
                          SQLITE_OK);
                ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
                EXPECT_EQ(sqlite3_column_int(count, 0), 3);
                sqlite3_finalize(count);
                sqlite3_close(db);
            }
            break;
        case Outcome::Used:
            EXPECT_EQ(read, 42);
            EXPECT_EQ(message, "");
            EXPECT_EQ(unused, "");
            EXPECT_EQ(files(), before);
            break;
        case Outcome::Completed:
            EXPECT_EQ(message, "");
            EXPECT_TRUE(HasStoreTables(file));
            SetRegistryStorageFolder(dir.path().string());
            ASSERT_EQ(WriteDword(L"Software\\X", L"v", 7), ERROR_SUCCESS);
            SetRegistryStorageFolder(dir.path().string());
            EXPECT_EQ(ReadDword(L"Software\\X", L"v"), 7);
            UseMemoryRegistry();
            break;
        }
    }
}

// Run only as the child of the test below: writes REELSMITH_CHILD_COUNT values under its key.
TEST(RegistryChild, DISABLED_WriteValues) {
    const char* folder = std::getenv("REELSMITH_CHILD_FOLDER");
    ASSERT_NE(folder, nullptr);
    SetRegistryStorageFolder(folder);
    const int count = std::atoi(std::getenv("REELSMITH_CHILD_COUNT"));
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(WriteDword(L"Software\\Child", std::to_wstring(i).c_str(), static_cast<DWORD>(i)),
                  ERROR_SUCCESS);
}

TEST(RegistryFile, TwoProcessesWritingAtOnceLoseNothingAndSeeEachOther) {
    test::TempDir dir;
    SetRegistryStorageFolder(dir.path().string());
    ASSERT_EQ(WriteDword(L"Software\\Child", L"0", 999), ERROR_SUCCESS);
    EXPECT_EQ(ReadDword(L"Software\\Child", L"0"), 999);

    constexpr int kCount = 150;
    pid_t child = test::StartSelf("RegistryChild.DISABLED_WriteValues",
                                  {{"REELSMITH_CHILD_FOLDER", dir.path().string()},
                                   {"REELSMITH_CHILD_COUNT", std::to_string(kCount)}});
    ASSERT_GT(child, 0);
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(
            WriteDword(L"Software\\Parent", std::to_wstring(i).c_str(), static_cast<DWORD>(i)),
            ERROR_SUCCESS);
    ASSERT_TRUE(test::WaitSucceeded(child));

    // Read through the hive this process already had open: the child's writes are seen.
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(ReadDword(L"Software\\Parent", std::to_wstring(i).c_str()), i);
        EXPECT_EQ(ReadDword(L"Software\\Child", std::to_wstring(i).c_str()), i);
    }
    UseMemoryRegistry();
}

namespace {

std::int64_t CountValues(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM reg_values", -1, &statement, nullptr) !=
        SQLITE_OK)
        return -1;
    const std::int64_t count = sqlite3_step(statement) == SQLITE_ROW
                                   ? sqlite3_column_int64(statement, 0)
                                   : -1;
    sqlite3_finalize(statement);
    return count;
}

}  // namespace

// Another process holds the file's write lock: a write waits only briefly, as the window thread
// may be the writer, is read back at once, and reaches the file once the lock is free, or when the
// store closes.
TEST(RegistryFile, WritesWhileAnotherProcessHoldsTheLockAreKeptAndWrittenLater) {
    test::TempDir dir;
    SetRegistryStorageFolder(dir.path().string());
    ASSERT_EQ(WriteDword(L"Software\\Held", L"before", 1), ERROR_SUCCESS);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / "current-user.reg").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    constexpr int kWrites = 16;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kWrites; ++i)
        ASSERT_EQ(
            WriteDword(L"Software\\Held\\Sub", std::to_wstring(i).c_str(), static_cast<DWORD>(i)),
            ERROR_SUCCESS);
    // Each write waits a fraction of a second at most for the lock; a second a write leaves room
    // for a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(kWrites));
    for (int i = 0; i < kWrites; ++i)
        EXPECT_EQ(ReadDword(L"Software\\Held\\Sub", std::to_wstring(i).c_str()), i);

    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_TRUE(
        test::WaitUntil([&] { return CountValues(other) == 1 + kWrites; },
                        [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }));

    // Kept when the store closes: written then.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(WriteDword(L"Software\\Held", L"late", 2), ERROR_SUCCESS);
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    UseMemoryRegistry();
    EXPECT_EQ(CountValues(other), 2 + kWrites);
    sqlite3_close(other);
    SetRegistryStorageFolder(dir.path().string());
    EXPECT_EQ(ReadDword(L"Software\\Held", L"late"), 2);
    UseMemoryRegistry();
}

// Run only as the child of the test below, as a user who may only read the settings file.
TEST(RegistryChild, DISABLED_ReadOnlyFile) {
    if (geteuid() == 0) {
        ASSERT_EQ(setgid(65534), 0);
        ASSERT_EQ(setuid(65534), 0);
    }
    SetRegistryStorageFolder(std::getenv("REELSMITH_CHILD_FOLDER"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadDword(L"Software\\Kept", L"v"), 42);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("read-only"), std::string::npos);
    EXPECT_EQ(ReadOnlyRegistryFile(HKEY_CURRENT_USER),
              std::string(std::getenv("REELSMITH_CHILD_FOLDER")) + "/current-user.reg");
    // Changes last for the run.
    ASSERT_EQ(WriteDword(L"Software\\Kept", L"v", 7), ERROR_SUCCESS);
    ASSERT_EQ(WriteDword(L"Software\\New", L"w", 8), ERROR_SUCCESS);
    EXPECT_EQ(ReadDword(L"Software\\Kept", L"v"), 7);
    EXPECT_EQ(ReadDword(L"Software\\New", L"w"), 8);
    UseMemoryRegistry();
}

// A file the user may only read, or one in a folder the user cannot write (where the write-ahead
// log's files cannot be made), is read as it is: its settings hold, changes last for the run, and
// the file keeps its bytes.
TEST(RegistryFile, AStoreThatCanOnlyBeReadIsReadAndItsChangesLastForTheRun) {
    namespace fs = std::filesystem;
    const fs::perms readable = fs::perms::owner_read | fs::perms::group_read |
                               fs::perms::others_read;
    const fs::perms enterable = fs::perms::owner_exec | fs::perms::group_exec |
                                fs::perms::others_exec;
    const struct {
        const char* what;
        fs::perms folder;
        fs::perms file;
    } cases[] = {
        // The folder stays open to the child (its journal files go there); the file is only read.
        {"a file that can only be read", fs::perms::all, readable},
        // Run as root, the child is another user, who may write the file but not the folder.
        {"the store's own file in a folder that cannot be written", readable | enterable,
         fs::perms::all},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        SetRegistryStorageFolder(dir.path().string());
        ASSERT_EQ(WriteDword(L"Software\\Kept", L"v", 42), ERROR_SUCCESS);
        UseMemoryRegistry();
        EXPECT_EQ(ReadOnlyRegistryFile(HKEY_CURRENT_USER), "");
        const fs::path file = dir.path() / "current-user.reg";
        fs::permissions(file, c.file);
        fs::permissions(dir.path(), c.folder);
        const std::string before = test::ReadFileBytes(file);

        pid_t child = test::StartSelf("RegistryChild.DISABLED_ReadOnlyFile",
                                      {{"REELSMITH_CHILD_FOLDER", dir.path().string()}});
        EXPECT_TRUE(test::WaitSucceeded(child));
        fs::permissions(dir.path(), fs::perms::owner_all);
        EXPECT_EQ(test::ReadFileBytes(file), before);
    }
}
