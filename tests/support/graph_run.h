// What a graph's Run answers when it goes ahead.
#pragma once

#include "platform/graph/graph_interfaces.h"

namespace test {

// S_OK, or S_FALSE when the renderers did not yet hold their first samples (a loaded machine):
// the graph then starts its clock as soon as they do.
inline bool RunGoesAhead(HRESULT hr) { return hr == S_OK || hr == S_FALSE; }

}  // namespace test
