// The track list's tests run its view and its dialogs for real, with the display started on the
// main thread (offscreen) and the program's resources in place.

#include "platform/display/window_layer.h"
#include "platform/resource_module.h"
#include "resources/program_resources.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!InitWindowLayer(argc, argv)) return 1;
    SetProgramResources(GetProgramResourceTable());
    const int result = RUN_ALL_TESTS();
    ShutdownWindowLayer();
    return result;
}
