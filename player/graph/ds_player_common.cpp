#include "player/graph/ds_player_common.h"

#include "app/component_accessor.h"
#include "app/i_zo_program_settings.h"
#include "player/graph/ds_filter_exceptions.h"
#include "player/graph/graph_utils.h"

#include <vector>

DsPlayerCommon::DsPlayerCommon(std::wstring dumpPath) : DsPlayerBase(nullptr), dumpPath_(std::move(dumpPath)) {}

std::wstring DsPlayerCommon::DefaultDumpPath() {
    std::wstring folder = GetComponent<IZoProgramSettings>()->GetLocalAppDataFolder(L"", true);
    if (folder.empty()) return {};
    if (folder.back() != L'/') folder += L'/';
    return folder + L"video.grf";
}

HRESULT DsPlayerCommon::PrepareGraph(std::wstring&) {
    if (auto site = graph_.As<IObjectWithSite>()) {
        builderCallback_ = ComPtr<IAMGraphBuilderCallback>(new DsFilterExceptions());
        site->SetSite(builderCallback_.Get());
    }
    return S_OK;
}

HRESULT DsPlayerCommon::FinishGraph() {
    std::vector<ComPtr<IBaseFilter>> unconnected;
    ComPtr<IEnumFilters> filters;
    if (graph_ && SUCCEEDED(graph_->EnumFilters(filters.Out()))) {
        ComPtr<IBaseFilter> filter;
        while (filters->Next(1, filter.Out(), nullptr) == S_OK) {
            int connectedInputs = 0;
            int connectedOutputs = 0;
            CountFilterPins(filter.Get(), nullptr, nullptr, &connectedInputs, &connectedOutputs);
            if (connectedInputs == 0 && connectedOutputs == 0) unconnected.push_back(filter);
        }
    }
    for (const ComPtr<IBaseFilter>& filter : unconnected) graph_->RemoveFilter(filter.Get());
    if (context_) context_->Clear();
    if (graph_ && !dumpPath_.empty()) SaveGraphFile(graph_.Get(), dumpPath_.c_str());
    return S_OK;
}
