// Test programs that open windows run with the display started on the main thread (offscreen).

#include "platform/display/window_layer.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!InitWindowLayer(argc, argv)) return 1;
    int result = RUN_ALL_TESTS();
    ShutdownWindowLayer();
    return result;
}
