#pragma once
// The playback environment with the real file player: a player frame of the test's own, the
// preview filter libraries of the build in the class table, the sound server kept out (the audio
// renderer plays silently), and the registry published process-wide, as the graph stages reach
// the components through it.

#include "app/i_zo_our_products.h"
#include "app_ui/zo_our_products.h"
#include "player/dshow_player_wrapper_file.h"
#include "tests/player/playback_environment.h"
#include "tests/player/test_frame.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace test {

class FakeCompanion;

struct FilePlayerEnvironment : PlaybackEnvironment {
    FilePlayerEnvironment();
    ~FilePlayerEnvironment();

    // Installs a companion player in a folder of its own whose lav/ folder holds the build's
    // filter libraries, and registers the products catalogue that finds it.
    void InstallCompanion();
    // A copy of a test clip under a name of the test's choosing.
    std::wstring PlaceClip(const std::string& clip, const std::string& name);

    std::shared_ptr<TestFrame> frame;
    std::unique_ptr<FakeCompanion> companion;
};

}  // namespace test
