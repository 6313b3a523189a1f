#pragma once
// A sound server of the test's own with one output and one input, reached through PULSE_SERVER for
// the object's life, and answering clients once made; its log tells the clients it had since.

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace test {

class PrivateSoundServer {
public:
    static constexpr char kProgram[] = "/usr/bin/pulseaudio";
    // Its control program, which comes with it.
    static constexpr char kClient[] = "/usr/bin/pactl";
    // False where the server program is not installed.
    static bool Installed();

    PrivateSoundServer();
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    bool ready() const { return ready_; }
    // Stops the server from reading or answering anything, as a hung server does; its clients
    // stay connected.
    void Freeze();
    // Stops the server; its log since it was ready then holds every client it had.
    std::string StopAndReadLog();

private:
    void Stop();

    TempDir folder_;
    std::filesystem::path log_ = folder_.path() / "server.log";
    pid_t server_ = -1;
    bool ready_ = false;
    std::uintmax_t readyAt_ = 0;  // the log's length once ready
    std::optional<ScopedEnv> env_;
};

}  // namespace test
