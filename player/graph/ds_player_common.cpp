/*
 * Does the first and the last work on a graph. PrepareGraph attaches the builder callback before
 * any source is added, so it applies to all later automatic connections, and FinishGraph tidies up
 * after building. There is no inner stage, so neither forwards.
 */
#include "player/graph/ds_player_common.h"

#include "app/component_accessor.h"
#include "app/i_zo_program_settings.h"
#include "platform/graph/graph_utils.h"
#include "platform/graph_runtime/graph_runtime_utils.h"
#include "player/graph/ds_filter_exceptions.h"

#include <vector>

DsPlayerCommon::DsPlayerCommon(std::wstring dumpPath)
    : DsPlayerBase(nullptr), dumpPath_(std::move(dumpPath)) {}

std::wstring DsPlayerCommon::DefaultDumpPath() {
    std::wstring folder = GetComponent<IZoProgramSettings>()->GetLocalAppDataFolder(L"", true);
    if (folder.empty()) return {};
    if (folder.back() != L'/') folder += L'/';
    return folder + L"video.grf";
}

HRESULT DsPlayerCommon::PrepareGraph(std::wstring&) {
    if (auto site = graph_.As<IObjectWithSite>()) {
        builderCallback_ = ComPtr<IAMGraphBuilderCallback>(new DsFilterExceptions());
        // The member keeps its own reference to the callback. A graph that takes no site is still
        // accepted, just without the veto.
        site->SetSite(builderCallback_.Get());
    }
    return S_OK;
}

HRESULT DsPlayerCommon::FinishGraph() {
    // Gathered first: the graph's filter list must not change while it is enumerated.
    std::vector<ComPtr<IBaseFilter>> all;
    ComPtr<IEnumFilters> filters;
    if (graph_ && SUCCEEDED(graph_->EnumFilters(filters.Out()))) {
        ComPtr<IBaseFilter> filter;
        while (filters->Next(1, filter.Out(), nullptr) == S_OK) all.push_back(filter);
    }
    // The vector's references keep each filter valid even after the graph has let go of it.
    for (const ComPtr<IBaseFilter>& filter : all) RemoveIfUnconnected(graph_.Get(), filter.Get());
    // An outer stage that runs the inner FinishGraph first finds no pins here afterwards.
    if (context_) context_->Clear();
    // The result is ignored, so a dump that cannot be written does not fail the open.
    if (graph_ && !dumpPath_.empty()) SaveGraphFile(graph_.Get(), dumpPath_.c_str());
    return S_OK;
}
