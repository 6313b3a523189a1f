// The end-to-end road tests run the whole program on the main thread (offscreen), in a home of
// their own: what they store (the current preset, the destination, placements) never meets the
// settings of the other test programs running beside them.

#include "platform/window_layer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    test::TempDir home;
    const std::string root = home.path().string();
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    if (!InitWindowLayer(argc, argv)) return 1;
    int result = RUN_ALL_TESTS();
    ShutdownWindowLayer();
    return result;
}
