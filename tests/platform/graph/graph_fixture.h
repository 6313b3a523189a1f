#pragma once
// A graph made through the class table, with the filters a test adds kept alongside.

#include <gtest/gtest.h>

#include "platform/graph/com_ptr.h"
#include "platform/graph/com_runtime.h"
#include "platform/graph/graph_interfaces.h"

inline ComPtr<IFilterGraph2> MakeGraph() {
    CoInitialize(nullptr);
    ComPtr<IFilterGraph2> graph;
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IFilterGraph2,
                               graph.OutVoid()),
              S_OK);
    return graph;
}

template <class T>
ComPtr<T> Query(IUnknown* object) {
    return QueryAs<T>(object);
}
