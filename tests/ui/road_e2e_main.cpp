// The end-to-end road tests run the whole program on the main thread (offscreen); each session
// starts in a home of its own (road_session.h).

#include "platform/window_layer.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!InitWindowLayer(argc, argv)) return 1;
    int result = RUN_ALL_TESTS();
    ShutdownWindowLayer();
    return result;
}
