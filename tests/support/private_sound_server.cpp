#include "tests/support/private_sound_server.h"

#include "tests/support/child_process.h"
#include "tests/support/wait_until.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

namespace test {

bool PrivateSoundServer::Installed() { return access(kProgram, X_OK) == 0; }

PrivateSoundServer::PrivateSoundServer() {
    const std::string socket = (folder_.path() / "socket").string();
    server_ = StartProgram(
        kProgram,
        {"-n", "--daemonize=no", "--use-pid-file=no", "--exit-idle-time=-1", "--realtime=no",
         "--high-priority=no", "--log-level=info", "--log-target=file:" + log_.string(), "-L",
         "module-null-sink sink_name=test_out sink_properties=device.description=Speakers", "-L",
         "module-null-source source_name=test_in description=Microphone", "-L",
         "module-native-protocol-unix auth-anonymous=1 socket=" + socket},
        {{"HOME", folder_.path().string()}, {"XDG_RUNTIME_DIR", folder_.path().string()}});
    // The socket comes last, once the devices are there; the server answers once its loop runs,
    // which a loaded machine may hold back longer than the program waits for an answer: ready
    // means a client of its own was answered.
    const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); };
    ready_ = server_ > 0 && WaitUntil([&] { return std::filesystem::exists(socket); }, pause) &&
             WaitUntil(
                 [&] {
                     return WaitSucceeded(
                         StartProgram(kClient, {"--server=unix:" + socket, "info"}, {}));
                 },
                 pause);
    // What the log held by then is the server's start and that client.
    std::error_code error;
    if (ready_) readyAt_ = std::filesystem::file_size(log_, error);
    env_.emplace("PULSE_SERVER", ("unix:" + socket).c_str());
}

PrivateSoundServer::~PrivateSoundServer() { Stop(); }

void PrivateSoundServer::Freeze() {
    if (server_ > 0) kill(server_, SIGSTOP);
}

std::string PrivateSoundServer::StopAndReadLog() {
    Stop();
    std::ifstream in(log_);
    in.seekg(static_cast<std::streamoff>(readyAt_));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void PrivateSoundServer::Stop() {
    if (server_ <= 0) return;
    kill(server_, SIGTERM);
    kill(server_, SIGCONT);
    WaitForExit(server_);
    server_ = -1;
}

}  // namespace test
