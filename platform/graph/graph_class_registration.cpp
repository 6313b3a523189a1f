/*
 * Binds two class ids to their static creator functions, so CoCreateInstance can make either
 * object without a library.
 */
#include "platform/graph/graph_class_registration.h"

#include "platform/graph/c_filter_graph.h"
#include "platform/graph/c_system_clock.h"
#include "platform/graph/com_runtime.h"

void RegisterBuiltInGraphClasses()
{
    CoRegisterClass(CLSID_FilterGraph, &CFilterGraph::CreateInstance);
    CoRegisterClass(CLSID_SystemClock, &CSystemClock::CreateInstance);
}
