/*
 * Checks the settings store from both sides of the registry: raw helpers plant bytes for the store
 * to read, or fetch the bytes it wrote. The store finds the maker and product through the program
 * information, so that is registered with the manager before a store is used. Fixture tests run on
 * the in-memory registry. The SettingsFile tests switch the storage to a temporary folder and back
 * to memory at the end, because the choice of storage outlives a single test.
 */
#include "app/zo_program_settings.h"

#include "app/component_accessor.h"
#include "app/program_registry_storage.h"
#include "app/zo_obj_delay_create.h"
#include "app/zo_program_info.h"
#include "app/zo_program_mgr.h"
#include "app/zo_registry.h"
#include "platform/known_folders.h"
#include "platform/registry.h"
#include "platform/wide_path.h"
#include "tests/support/child_process.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

// Setting names are relative to this key. The part before the backslash is a subkey and the rest
// is the value, so T\sz is the value sz in the subkey T.
const wchar_t kProductKey[] = L"Software\\Quorrin\\Reelsmith";

// The default state, REG_NONE with no bytes, also stands for a value that does not exist.
struct Raw {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// Stores the bytes exactly as given, with no terminator added, which is how malformed values get
// in. The key is created when absent. A failed ASSERT leaves only this function, not the calling
// test, and needs the void return type.
void SetRaw(const std::wstring& keyPath, const std::wstring& name, const Raw& raw,
            HKEY root = HKEY_CURRENT_USER) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_READ | KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, raw.type, raw.data.data(),
                             static_cast<DWORD>(raw.data.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// A missing key and a missing value both come back as the default Raw, so callers can test the
// type against REG_NONE.
Raw GetRaw(const std::wstring& keyPath, const std::wstring& name, HKEY root = HKEY_CURRENT_USER) {
    Raw raw;
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return raw;
    // The query replaces this with the real length. A value of more than 256 bytes fails the query
    // and would look like a missing one.
    DWORD size = 256;
    raw.data.resize(size);
    if (RegQueryValueExW(key, name.c_str(), nullptr, &raw.type, raw.data.data(), &size) ==
        ERROR_SUCCESS)
        raw.data.resize(size);
    else raw = {};
    RegCloseKey(key);
    return raw;
}

// A registry with the program information, as the settings store finds it at run time.
class SettingsTest : public testing::Test {
protected:
    void SetUp() override {
        UseMemoryRegistry();
        // The manager holds instances weakly, so the program information has to be kept alive by
        // its own source, not by this registration.
        mgr_.RegisterInstance("ZoProgramInfo", GetStaticProgramInfo(nullptr), "");
    }
    void TearDown() override { UseMemoryRegistry(); }

    // The store is not registered with the manager, so each call gives a separate one. It works
    // with a plain pointer to mgr_, which as a fixture member outlives the locals of the test
    // body.
    std::unique_ptr<ZoProgramSettings> Make() { return std::make_unique<ZoProgramSettings>(&mgr_); }

    ZoProgramMgr mgr_;
};

}  // namespace

TEST_F(SettingsTest, ReadsOnlyValuesOfTheirOwnTypeAndShape) {
    const std::wstring key = std::wstring(kProductKey) + L"\\T";
    // Text is UTF-16 with the low byte first, so these four bytes are the character 5 and its
    // terminator. It reads as the text 5 but not as a number.
    SetRaw(key, L"sz", {REG_SZ, {'5', 0, 0, 0}});
    SetRaw(key, L"expand", {REG_EXPAND_SZ, {'%', 0, 'X', 0, '%', 0, 0, 0}});
    // Text ends at the first terminator, so the b behind it is dropped and the result is a.
    SetRaw(key, L"embedded", {REG_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0}});
    SetRaw(key, L"unterminated", {REG_SZ, {'a', 0, 'b', 0}});
    // Three bytes are not a whole number of two-byte characters, so the value is refused.
    SetRaw(key, L"odd", {REG_SZ, {'a', 0, 0}});
    SetRaw(key, L"qword", {REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}});
    // Low byte first this is 0xFFFFFFFE, which is -2 as a signed number.
    SetRaw(key, L"dword", {REG_DWORD, {0xFE, 0xFF, 0xFF, 0xFF}});
    SetRaw(key, L"short", {REG_DWORD, {1, 0}});
    // A float is accepted only as exactly four binary bytes. Those of f4 form 0x3F800000, which is
    // 1.0; with three or five bytes the default comes back.
    SetRaw(key, L"f3", {REG_BINARY, {0, 0, 0x80}});
    SetRaw(key, L"f4", {REG_BINARY, {0, 0, 0x80, 0x3F}});
    SetRaw(key, L"f5", {REG_BINARY, {0, 0, 0x80, 0x3F, 0}});
    // The empty string after a ends the list, so b is never reached and the result is just a.
    SetRaw(key, L"multiGap", {REG_MULTI_SZ, {'a', 0, 0, 0, 0, 0, 'b', 0, 0, 0, 0, 0}});
    // The one terminator ends the string but not the list, so the read fails. A lone terminator,
    // as in multiEmpty, is a valid list with no entries.
    SetRaw(key, L"multiOneNul", {REG_MULTI_SZ, {'a', 0, 0, 0}});
    SetRaw(key, L"multiEmpty", {REG_MULTI_SZ, {0, 0}});

    auto settings = Make();
    struct Case {
        const wchar_t* name;
        int asInt;
        float asFloat;
        const wchar_t* asText;
    };
    // Each value is read as all three kinds. The defaults -7 and def match none of the stored
    // values, so seeing one means the value was refused.
    const Case cases[] = {
        {L"T\\sz", -7, -7.0f, L"5"},          {L"T\\expand", -7, -7.0f, L"%X%"},
        {L"T\\embedded", -7, -7.0f, L"a"},    {L"T\\unterminated", -7, -7.0f, L"def"},
        {L"T\\odd", -7, -7.0f, L"def"},       {L"T\\qword", -7, -7.0f, L"def"},
        {L"T\\dword", -2, -7.0f, L"def"},     {L"T\\short", -7, -7.0f, L"def"},
        {L"T\\f3", -7, -7.0f, L"def"},        {L"T\\f4", -7, 1.0f, L"def"},
        {L"T\\f5", -7, -7.0f, L"def"},        {L"T\\missing", -7, -7.0f, L"def"},
        {L"Missing\\key", -7, -7.0f, L"def"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(settings->ReadInt(c.name, -7), c.asInt) << c.name;
        EXPECT_EQ(settings->ReadFloat(c.name, -7.0f), c.asFloat) << c.name;
        EXPECT_EQ(settings->ReadString(c.name, L"def"), c.asText) << c.name;
    }

    // Filled beforehand to show that a failed read leaves the caller's list alone, while a
    // successful one replaces it.
    std::vector<std::wstring> list{L"untouched"};
    EXPECT_FALSE(settings->ReadStringList(list, L"T\\multiOneNul"));
    EXPECT_FALSE(settings->ReadStringList(list, L"T\\sz"));
    EXPECT_EQ(list, std::vector<std::wstring>{L"untouched"});
    EXPECT_TRUE(settings->ReadStringList(list, L"T\\multiGap"));
    EXPECT_EQ(list, std::vector<std::wstring>{L"a"});
    EXPECT_TRUE(settings->ReadStringList(list, L"T\\multiEmpty"));
    EXPECT_TRUE(list.empty());
    // Binary data may have any length, so the three bytes refused as a float are returned here.
    // Text is not binary, so the next read gives its default.
    EXPECT_EQ(settings->ReadBinary(L"T\\f3", {}), (std::vector<BYTE>{0, 0, 0x80}));
    EXPECT_EQ(settings->ReadBinary(L"T\\sz", {9}), std::vector<BYTE>{9});
}

TEST_F(SettingsTest, WritesTheBytesWindowsWouldHold) {
    auto settings = Make();
    ASSERT_TRUE(settings->WriteInt(L"W\\int", -2));
    ASSERT_TRUE(settings->WriteFloat(L"W\\float", 1.0f));
    ASSERT_TRUE(settings->WriteString(L"W\\text", L"ab"));
    ASSERT_TRUE(settings->WriteStringList({L"a", L"b"}, L"W\\list"));
    ASSERT_TRUE(settings->WriteStringList({}, L"W\\empty"));
    ASSERT_TRUE(settings->WriteBinary(L"W\\bytes", {}));
    // A name without a backslash lands directly in the product key.
    ASSERT_TRUE(settings->WriteInt(L"TopLevel", 3));
    const std::wstring key = std::wstring(kProductKey) + L"\\W";
    // The list takes ten bytes: a and b with a terminator each, then one more terminator that ends
    // the list. An empty list is that last terminator alone.
    const std::pair<const wchar_t*, Raw> expected[] = {
        {L"int", {REG_DWORD, {0xFE, 0xFF, 0xFF, 0xFF}}},
        {L"float", {REG_BINARY, {0, 0, 0x80, 0x3F}}},
        {L"text", {REG_SZ, {'a', 0, 'b', 0, 0, 0}}},
        {L"list", {REG_MULTI_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}}},
        {L"empty", {REG_MULTI_SZ, {0, 0}}},
        {L"bytes", {REG_BINARY, {}}},
    };
    for (const auto& [name, raw] : expected) {
        Raw stored = GetRaw(key, name);
        // An empty binary value and a missing one both have no bytes, so only the type tells them
        // apart.
        EXPECT_EQ(stored.type, raw.type) << name;
        EXPECT_EQ(stored.data, raw.data) << name;
    }
    EXPECT_EQ(GetRaw(kProductKey, L"TopLevel").type, REG_DWORD);

    std::vector<std::wstring> list;
    EXPECT_TRUE(settings->ReadStringList(list, L"W\\list"));
    EXPECT_EQ(list, (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_EQ(settings->ReadFloat(L"W\\float", 0), 1.0f);
    EXPECT_EQ(settings->ReadString(L"W\\text", L""), L"ab");
}

TEST_F(SettingsTest, SubscribersHearEachChangeOnce) {
    auto settings = Make();
    std::vector<std::wstring> heard;
    auto subscriber = std::make_shared<int>(0);
    // Each listener is bound to one key and appends the key it is called with. Tracking the
    // subscriber ties the connection to that object's lifetime, so no explicit disconnect is
    // needed.
    auto listen = [&](const std::wstring& key) {
        settings->ConnectValueChanged(
            IZoProgramSettings::ValueChangedSignal::slot_type([&heard](const std::wstring& k) {
                heard.push_back(k);
            }).track_foreign(subscriber),
            key);
    };
    listen(L"S\\int");
    listen(L"S\\text");
    listen(L"S\\float");
    listen(L"S\\bytes");
    listen(L"S\\list");

    // The first write creates the value and signals, the second changes nothing and stays silent,
    // and the third signals again. That gives two entries for the int, although all three calls
    // return true.
    EXPECT_TRUE(settings->WriteInt(L"S\\int", 5));
    EXPECT_TRUE(settings->WriteInt(L"S\\int", 5));
    EXPECT_TRUE(settings->WriteInt(L"S\\int", 6));
    EXPECT_TRUE(settings->WriteString(L"S\\text", L"a"));
    EXPECT_TRUE(settings->WriteString(L"S\\text", L"a"));
    EXPECT_TRUE(settings->WriteFloat(L"S\\float", 0.5f));
    EXPECT_TRUE(settings->WriteFloat(L"S\\float", 0.5f));
    EXPECT_TRUE(settings->WriteBinary(L"S\\bytes", {1}));
    EXPECT_TRUE(settings->WriteBinary(L"S\\bytes", {1}));
    EXPECT_TRUE(settings->WriteBinary(L"S\\bytes", {1, 2}));
    // Lists are not compared: every successful write signals.
    EXPECT_TRUE(settings->WriteStringList({L"x"}, L"S\\list"));
    EXPECT_TRUE(settings->WriteStringList({L"x"}, L"S\\list"));
    // Nobody listens to this key, so its change must not reach the listeners of the others.
    EXPECT_TRUE(settings->WriteInt(L"S\\other", 1));
    EXPECT_EQ(heard, (std::vector<std::wstring>{L"S\\int", L"S\\int", L"S\\text", L"S\\float",
                                                L"S\\bytes", L"S\\bytes", L"S\\list", L"S\\list"}));

    // A value changed behind the store's back is compared with what is stored now.
    SetRaw(std::wstring(kProductKey) + L"\\S", L"int", {REG_DWORD, {9, 0, 0, 0}});
    heard.clear();
    // The stored value is already 9, so there is nothing to signal. A comparison with the 6 this
    // store last wrote would have signalled.
    EXPECT_TRUE(settings->WriteInt(L"S\\int", 9));
    EXPECT_TRUE(heard.empty());

    // A subscriber that went away is no longer called.
    subscriber.reset();
    EXPECT_TRUE(settings->WriteInt(L"S\\int", 10));
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(settings->ReadInt(L"S\\int", 0), 10);
}

TEST_F(SettingsTest, LocalMachineWhenCurrentUserIsOff) {
    ASSERT_TRUE(mgr_.RegisterFactory(
        "ZoProgramSettings", ZoObjDelayCreate<IZoProgramSettings, ZoProgramSettings>(), ""));
    // This has to come after the registration, because parameters of an unregistered owner do not
    // stick, and before the look-up below, which creates the store.
    mgr_.GetInitParam("ZoProgramSettings")->SetInt("CurrentUser", 0);
    auto settings = ComponentAccessor<IZoProgramSettings>(&mgr_).Get();
    // Starts as true, so the false checked below must have been written by the call.
    bool flag = true;
    EXPECT_EQ(settings->GetRegistryPath(&flag), kProductKey);
    EXPECT_FALSE(flag);
    ASSERT_TRUE(settings->WriteInt(L"G\\v", 1));
    EXPECT_EQ(GetRaw(std::wstring(kProductKey) + L"\\G", L"v", HKEY_LOCAL_MACHINE).type, REG_DWORD);
    // The value must not appear under the current user as well.
    EXPECT_EQ(GetRaw(std::wstring(kProductKey) + L"\\G", L"v").type, REG_NONE);
}

TEST_F(SettingsTest, MakeRegistryReadsTheDefaultValuesOfTheClassesRoot) {
    const std::wstring classKey = L"CLSID\\{0A1B2C3D-0000-1111-2222-333344445555}";
    // Widens plain ASCII to two-byte characters and adds the terminator that a string value needs.
    const auto text = [](const char* s) {
        Raw raw{REG_SZ, {}};
        for (; *s; ++s) raw.data.insert(raw.data.end(), {static_cast<BYTE>(*s), 0});
        raw.data.insert(raw.data.end(), {0, 0});
        return raw;
    };
    // An empty value name addresses the default value of a key.
    SetRaw(classKey, L"", text("Splitter"), HKEY_CLASSES_ROOT);
    SetRaw(classKey + L"\\InprocServer32", L"", text("/opt/filters/splitter.so"),
           HKEY_CLASSES_ROOT);

    std::wstring value = L"untouched";
    EXPECT_TRUE(MakeRegistry(classKey, HKEY_CLASSES_ROOT)->ReadString(L"", value));
    EXPECT_EQ(value, L"Splitter");
    EXPECT_TRUE(
        MakeRegistry(classKey + L"\\InprocServer32", HKEY_CLASSES_ROOT)->ReadString(L"", value));
    EXPECT_EQ(value, L"/opt/filters/splitter.so");
    // Nothing is registered by default, and the other roots do not answer for it.
    value = L"untouched";
    EXPECT_FALSE(MakeRegistry(L"CLSID\\{FFFFFFFF-0000-1111-2222-333344445555}", HKEY_CLASSES_ROOT)
                     ->ReadString(L"InprocServer32\\", value));
    // The key exists only under the classes root, so the same path in another root finds nothing
    // and the caller's string stays as it was.
    EXPECT_FALSE(MakeRegistry(classKey, HKEY_CURRENT_USER)->ReadString(L"", value));
    EXPECT_EQ(value, L"untouched");
}

TEST_F(SettingsTest, DataFoldersSitUnderTheMakerAndProduct) {
    // Declared first so that it is destroyed last, after the environment variables that point into
    // it have been restored.
    test::TempDir home;
    const std::string config = (home.path() / "config").string();
    test::ScopedEnv configHome("XDG_CONFIG_HOME", config.c_str());
    test::ScopedEnv dataHome("XDG_DATA_HOME", (home.path() / "data").string().c_str());
    test::ScopedEnv homeDir("HOME", home.path().string().c_str());
    auto settings = Make();

    // With false the path is only put together and no folder is made, as the next check shows. An
    // empty name leaves the trailing slash in place.
    EXPECT_EQ(settings->GetAppDataFolder(L"", false), home.Wide("config/Quorrin/Reelsmith/"));
    EXPECT_FALSE(std::filesystem::exists(home.path() / "config/Quorrin"));
    EXPECT_EQ(settings->GetAppDataFolder(L"x", true), home.Wide("config/Quorrin/Reelsmith/x"));
    EXPECT_TRUE(std::filesystem::is_directory(home.path() / "config/Quorrin/Reelsmith/x"));
    EXPECT_EQ(settings->GetLocalAppDataFolder(L"", true), home.Wide("data/Quorrin/Reelsmith/"));
    EXPECT_TRUE(std::filesystem::is_directory(home.path() / "data/Quorrin/Reelsmith"));

    const std::wstring videos = settings->GetKnownFolderPath(CSIDL_MYVIDEO, &FOLDERID_Videos);
    EXPECT_EQ(videos, home.Wide("Videos"));
    // The temporary home starts without this folder, so asking for the path is what created it.
    EXPECT_TRUE(std::filesystem::is_directory(home.path() / "Videos"));
    EXPECT_EQ(settings->GetKnownFolderDisplayName(CSIDL_MYVIDEO, nullptr), L"Videos");
    // A folder that does not exist has no display name, so the path itself comes back.
    EXPECT_EQ(settings->GetFolderDisplayName(home.Wide("missing")), home.Wide("missing"));
}

TEST(SettingsFile, SettingsSurviveARestart) {
    test::TempDir dir;
    SetRegistryStorageFolder(dir.path().string());
    {
        ZoProgramMgr mgr;
        mgr.RegisterInstance("ZoProgramInfo", GetStaticProgramInfo(nullptr), "");
        ZoProgramSettings settings(&mgr);
        ASSERT_TRUE(settings.WriteString(L"Language\\Current", L"pt-BR"));
        ASSERT_TRUE(settings.WriteStringList({L"a", L"b"}, L"Recent\\Files"));
    }
    // The first store and manager are gone by now. Choosing the folder again stands in for the
    // restart, so the values read below have to come from what was kept there.
    SetRegistryStorageFolder(dir.path().string());
    ZoProgramMgr mgr;
    mgr.RegisterInstance("ZoProgramInfo", GetStaticProgramInfo(nullptr), "");
    ZoProgramSettings settings(&mgr);
    EXPECT_EQ(settings.ReadString(L"Language\\Current", L"en"), L"pt-BR");
    std::vector<std::wstring> list;
    EXPECT_TRUE(settings.ReadStringList(list, L"Recent\\Files"));
    EXPECT_EQ(list, (std::vector<std::wstring>{L"a", L"b"}));
    // Done while the temporary folder still exists, so that later tests do not work on a storage
    // whose folder has been removed.
    UseMemoryRegistry();
}

TEST(SettingsFile, TheProgramKeepsItsHivesInItsConfigurationFolder) {
    test::TempDir dir;
    test::ScopedEnv config("XDG_CONFIG_HOME", dir.path().string().c_str());
    UseProgramRegistryStorage(*GetStaticProgramInfo(nullptr));
    ZoProgramMgr mgr;
    mgr.RegisterInstance("ZoProgramInfo", GetStaticProgramInfo(nullptr), "");
    ASSERT_TRUE(ZoProgramSettings(&mgr).WriteInt(L"General\\Runs", 1));
    EXPECT_TRUE(
        std::filesystem::is_regular_file(dir.path() / "Quorrin/Reelsmith/current-user.reg"));
    UseMemoryRegistry();
}

// Why the settings will not outlast the run is told in a line for the log window as well, not on
// stderr alone, which is all there is before the window listens; a usable store gives no line.
TEST(SettingsFile, SettingsThatWillNotBeKeptAreNamedForTheLogWindow) {
    enum class Made { Nothing, FolderInItsPlace, NoFolder };
    const struct {
        const char* what;
        Made made;
        std::wstring notice;  // after the file's path, when the notice names one
    } cases[] = {
        {"the program's own store", Made::Nothing, L""},
        {"a folder where the settings file should be", Made::FolderInItsPlace,
         L" cannot be used (it is not a regular file); it is left as it is: changes to the "
         L"settings will not be kept"},
        {"no folder to keep them in", Made::NoFolder,
         L"There is no folder to keep the settings in: changes to the settings will not be kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::filesystem::path folder = dir.path() / "Quorrin/Reelsmith";
        const std::filesystem::path file = folder / "current-user.reg";
        // Making a folder under the name of the settings file is what blocks it; otherwise only
        // the folder around it is made.
        std::filesystem::create_directories(c.made == Made::FolderInItsPlace ? file : folder);
        // A configuration folder under a plain file cannot be made.
        const std::filesystem::path config = c.made == Made::NoFolder
                                                 ? dir.Write("plain", "") / "config"
                                                 : dir.path();
        {
            test::ScopedEnv home("XDG_CONFIG_HOME", config.c_str());
            // Keeps the same message out of the test output. The captured text is dropped, because
            // only the notice is checked here.
            testing::internal::CaptureStderr();
            UseProgramRegistryStorage(*GetStaticProgramInfo(nullptr));
            const std::wstring notice = SettingsStorageNotice();
            testing::internal::GetCapturedStderr();
            // Only this case names the file, so the expected text is put together from the path of
            // the temporary folder. The other two are compared whole.
            if (c.made == Made::FolderInItsPlace)
                EXPECT_EQ(notice, L"The settings file " + WideFromPath(file) + c.notice);
            else EXPECT_EQ(notice, c.notice);
        }
        // Back to a folder that exists, for the tests that follow.
        test::ScopedEnv home("XDG_CONFIG_HOME", dir.path().c_str());
        UseProgramRegistryStorage(*GetStaticProgramInfo(nullptr));
        UseMemoryRegistry();
    }
}

// Run only as the child of the test below.
TEST(SettingsChild, DISABLED_WriteValues) {
    // The disabled prefix keeps this test out of an ordinary run, where the variable with the
    // folder may not be set and getenv would give null.
    SetRegistryStorageFolder(std::getenv("REELSMITH_CHILD_FOLDER"));
    ZoProgramMgr mgr;
    mgr.RegisterInstance("ZoProgramInfo", GetStaticProgramInfo(nullptr), "");
    ZoProgramSettings settings(&mgr);
    ASSERT_TRUE(settings.WriteString(L"Shared\\Value", L"from the child"));
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(settings.WriteInt(L"Child\\" + std::to_wstring(i), i));
}

TEST(SettingsFile, TwoProcessesShareTheStore) {
    test::TempDir dir;
    SetRegistryStorageFolder(dir.path().string());
    ZoProgramMgr mgr;
    mgr.RegisterInstance("ZoProgramInfo", GetStaticProgramInfo(nullptr), "");
    ZoProgramSettings settings(&mgr);
    ASSERT_TRUE(settings.WriteString(L"Shared\\Value", L"from the parent"));
    // Read once before the child starts, so that a copy remembered by this process would be out of
    // date at the later read.
    EXPECT_EQ(settings.ReadString(L"Shared\\Value", L""), L"from the parent");

    pid_t child = test::StartSelf("SettingsChild.DISABLED_WriteValues",
                                  {{"REELSMITH_CHILD_FOLDER", dir.path().string()}});
    ASSERT_GT(child, 0);
    // Both processes write at the same time, each under its own subkey. If one saved its whole
    // view over the file, it would wipe out values of the other, so all 200 are checked at the
    // end.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(settings.WriteInt(L"Parent\\" + std::to_wstring(i), i));
    // The child's values are complete only once it has ended, and a failed check in the child has
    // to fail this test too.
    ASSERT_TRUE(test::WaitSucceeded(child));

    EXPECT_EQ(settings.ReadString(L"Shared\\Value", L""), L"from the child");
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(settings.ReadInt(L"Parent\\" + std::to_wstring(i), -1), i);
        EXPECT_EQ(settings.ReadInt(L"Child\\" + std::to_wstring(i), -1), i);
    }
    UseMemoryRegistry();
}
