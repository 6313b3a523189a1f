/*
 * Checks the listing of sound outputs and inputs, once against a private sound server and once
 * with none to reach. Collect is the callback for both directions and appends to the Told list
 * passed as its context, so a whole listing is compared at once.
 */
#include "platform/display/sound_devices.h"

#include "tests/support/private_sound_server.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The module names and descriptions a listing told, as "name=description".
using Told = std::vector<std::wstring>;

// Returning TRUE asks for the next device; FALSE would end the listing early.
BOOL Collect(GUID* guid, const wchar_t* description, const wchar_t* module, void* context) {
    EXPECT_EQ(guid, nullptr);
    static_cast<Told*>(context)->push_back(std::wstring(module) + L"=" + description);
    return TRUE;
}

int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

}  // namespace

TEST(SoundDevices, OutputsAndInputsWithoutMonitorsFromOneConnection) {
    if (!test::PrivateSoundServer::Installed()) GTEST_SKIP() << "no sound server program here";
    test::PrivateSoundServer server;
    ASSERT_TRUE(server.ready());
    Told outputs, inputs;
    EXPECT_EQ(DirectSoundEnumerateW(Collect, &outputs), S_OK);
    EXPECT_EQ(DirectSoundCaptureEnumerateW(Collect, &inputs), S_OK);
    EXPECT_EQ(outputs, Told{L"test_out=Speakers"});
    // The output's monitor is no input a user would pick.
    EXPECT_EQ(inputs, Told{L"test_in=Microphone"});
    // Read last, because this stops the server. One client line in the log means both listings
    // shared a connection.
    EXPECT_EQ(Count(server.StopAndReadLog(), "Native client"), 1);
}

TEST(SoundDevices, NoServerListsNothingAndSucceeds) {
    test::TempDir folder;
    // The fresh folder holds no such socket, so connecting fails whatever server the machine runs.
    test::ScopedEnv server("PULSE_SERVER", ("unix:" + (folder.path() / "none").string()).c_str());
    Told outputs, inputs;
    EXPECT_EQ(DirectSoundEnumerateW(Collect, &outputs), S_OK);
    EXPECT_EQ(DirectSoundCaptureEnumerateW(Collect, &inputs), S_OK);
    EXPECT_TRUE(outputs.empty());
    EXPECT_TRUE(inputs.empty());
    EXPECT_EQ(DirectSoundEnumerateW(nullptr, nullptr), E_INVALIDARG);
}
