/*
 * Drains an enumerator into a vector, so callers can walk pins or filters without calling Next
 * themselves.
 */
#include "platform/graph/graph_enumeration.h"

namespace {

template <class Item, class Enumerator>
std::vector<ComPtr<Item>> Collect(ComPtr<Enumerator>& e) {
    std::vector<ComPtr<Item>> items;
    for (;;) {
        ComPtr<Item> item;
        // With one item asked for at a time, S_FALSE means none was left; a failure also ends the
        // list, keeping what was gathered.
        if (e->Next(1, item.Out(), nullptr) != S_OK) {
            break;
        }
        items.push_back(item);
    }
    return items;
}

}  // namespace

std::vector<ComPtr<IPin>> PinsOf(IBaseFilter* filter) {
    ComPtr<IEnumPins> e;
    if (!filter || FAILED(filter->EnumPins(e.Out())) || !e) {
        return {};
    }
    return Collect<IPin>(e);
}

std::vector<ComPtr<IBaseFilter>> FiltersOf(IFilterGraph* graph) {
    ComPtr<IEnumFilters> e;
    if (!graph || FAILED(graph->EnumFilters(e.Out())) || !e) {
        return {};
    }
    return Collect<IBaseFilter>(e);
}
