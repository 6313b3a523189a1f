#pragma once
// A filter's pins and a graph's filters as lists, each entry with its own reference.

#include <vector>

#include "platform/graph/com_ptr.h"
#include "platform/graph/graph_interfaces.h"

// Empty for a null filter or one that cannot list its pins.
std::vector<ComPtr<IPin>> PinsOf(IBaseFilter* filter);
// Empty for a null graph or one that cannot list its filters.
std::vector<ComPtr<IBaseFilter>> FiltersOf(IFilterGraph* graph);
