/*
 * Builds and removes the surroundings in which tests play real files: COM, the filter classes, a
 * test frame and the published registry. The constructor starts COM before registering filter
 * libraries and publishes the registry before registering the file player; the destructor stops
 * playback before undoing either. Companion files and clips are copied into the environment's
 * temporary folder, so tests may alter them.
 */
#include "tests/player/file_player_environment.h"

#include "app/text_convert.h"
#include "platform/graph/com_runtime.h"
#include "platform/graph_runtime/filter_library_registration.h"
#include "platform/wide_path.h"
#include "tests/support/fake_companion.h"
#include "tests/support/test_media.h"

namespace test {

FilePlayerEnvironment::FilePlayerEnvironment() {
    // A sound server on the machine running the tests is not theirs to use.
    setenv("PULSE_SERVER", "unix:/nonexistent/reelsmith-tests", 1);
    CoInitialize(nullptr);
    RegisterFilterLibraries(Utf8ToWide(REELSMITH_BUILD_FOLDER));
    frame = std::make_shared<TestFrame>();
    registry.RegisterInstance("ZoPlayerFrame", AsRegistered<IZoPlayerFrame>(frame), "");
    SetProgramMgr(&registry);
    RegisterFilePlayer();
}

FilePlayerEnvironment::~FilePlayerEnvironment() {
    // Stopping comes first because a playing graph still needs COM and the registry.
    Playback()->Stop();
    SetProgramMgr(nullptr);
    CoUninitialize();
}

void FilePlayerEnvironment::InstallCompanion() {
    const std::filesystem::path folder = dir.path() / "companion";
    companion = std::make_unique<FakeCompanion>(folder);
    std::filesystem::create_directories(folder / "lav");
    // Real copies are needed, so that a decoder can be loaded from this folder by path.
    for (const char* library : {"LAVSplitter.so", "LAVVideo.so", "LAVAudio.so"})
        std::filesystem::copy_file(std::filesystem::path(REELSMITH_BUILD_FOLDER) / "lav" / library,
                                   folder / "lav" / library);
    registry.RegisterFactory("ZoOurProducts", ZoObjDelayCreate<IZoOurProducts, ZoOurProducts>(),
                             "");
}

std::wstring FilePlayerEnvironment::PlaceClip(const std::string& clip, const std::string& name) {
    const std::filesystem::path target = dir.path() / name;
    // Placing another clip under a used name replaces the earlier copy.
    std::filesystem::copy_file(Media::Get(clip), target,
                               std::filesystem::copy_options::overwrite_existing);
    return WideFromPath(target);
}

}  // namespace test
