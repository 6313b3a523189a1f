/*
 * Lists sound outputs and inputs against a private sound server, and again with no server to
 * reach. The server object starts the program, waits for its socket and points PULSE_SERVER at it,
 * which is how the listing calls find it. Its log is read only after it has stopped, and shows how
 * many clients connected.
 */
#include "platform/sound_devices.h"

#include "tests/support/child_process.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr char kServer[] = "/usr/bin/pulseaudio";

// The module names and descriptions a listing told, as "name=description".
using Told = std::vector<std::wstring>;

// The context is the caller's list. Devices are told apart by module name, as the GUID is expected
// to be null, and TRUE asks for the next device.
BOOL Collect(GUID* guid, const wchar_t* description, const wchar_t* module, void* context) {
    EXPECT_EQ(guid, nullptr);
    static_cast<Told*>(context)->push_back(std::wstring(module) + L"=" + description);
    return TRUE;
}

// A sound server of the test's own with one output and one input, reached through PULSE_SERVER.
class PrivateServer {
public:
    // The -n option keeps the default startup script out, so just the modules named here are
    // loaded.
    PrivateServer() {
        const std::string socket = (folder_.path() / "socket").string();
        server_ = test::StartProgram(
            kServer,
            {"-n", "--daemonize=no", "--use-pid-file=no", "--exit-idle-time=-1", "--realtime=no",
             "--high-priority=no", "--log-level=info", "--log-target=file:" + log_.string(),
             "-L", "module-null-sink sink_name=test_out sink_properties=device.description=Speakers",
             "-L", "module-null-source source_name=test_in description=Microphone",
             "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket},
            {{"HOME", folder_.path().string()}, {"XDG_RUNTIME_DIR", folder_.path().string()}});
        // The socket comes last, once the devices are there.
        ready_ = server_ > 0 && test::WaitUntil([&] { return std::filesystem::exists(socket); },
                                                [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
        // The variable is set through an optional member, so it is put back when this object goes.
        env_.emplace("PULSE_SERVER", ("unix:" + socket).c_str());
    }
    ~PrivateServer() { Stop(); }

    bool ready() const { return ready_; }
    // Stops the server; its log then holds every client it had.
    std::string StopAndReadLog() {
        // Stopping waits for the process to exit, so the log is complete when it is read.
        Stop();
        std::ifstream in(log_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    void Stop() {
        // Makes a second stop do nothing, as when the destructor runs after the log was read. It
        // also keeps -1 from reaching kill, where it would address every process this user may
        // signal.
        if (server_ <= 0) return;
        kill(server_, SIGTERM);
        test::WaitForExit(server_);
        server_ = -1;
    }

    test::TempDir folder_;
    // Built from the folder's path, so it must stay declared after the folder.
    std::filesystem::path log_ = folder_.path() / "server.log";
    pid_t server_ = -1;
    bool ready_ = false;
    std::optional<test::ScopedEnv> env_;
};

// The search resumes one character after each hit, so overlapping matches count: "aa" occurs twice
// in "aaa".
int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

}  // namespace

TEST(SoundDevices, OutputsAndInputsWithoutMonitorsFromOneConnection) {
    if (access(kServer, X_OK) != 0) GTEST_SKIP() << "no sound server program here";
    PrivateServer server;
    ASSERT_TRUE(server.ready());
    Told outputs, inputs;
    EXPECT_EQ(DirectSoundEnumerateW(Collect, &outputs), S_OK);
    EXPECT_EQ(DirectSoundCaptureEnumerateW(Collect, &inputs), S_OK);
    EXPECT_EQ(outputs, Told{L"test_out=Speakers"});
    // The output's monitor is no input a user would pick.
    EXPECT_EQ(inputs, Told{L"test_in=Microphone"});
    // Two listings but one client line: both calls shared a connection.
    EXPECT_EQ(Count(server.StopAndReadLog(), "Native client"), 1);
}

TEST(SoundDevices, NoServerListsNothingAndSucceeds) {
    test::TempDir folder;
    // Names a socket that does not exist in a fresh folder, so connecting fails.
    test::ScopedEnv server("PULSE_SERVER", ("unix:" + (folder.path() / "none").string()).c_str());
    Told outputs, inputs;
    EXPECT_EQ(DirectSoundEnumerateW(Collect, &outputs), S_OK);
    EXPECT_EQ(DirectSoundCaptureEnumerateW(Collect, &inputs), S_OK);
    EXPECT_TRUE(outputs.empty());
    EXPECT_TRUE(inputs.empty());
    // A missing callback is an error even though an unreachable server is not.
    EXPECT_EQ(DirectSoundEnumerateW(nullptr, nullptr), E_INVALIDARG);
}
