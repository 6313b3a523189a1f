/*
 * Builds a filter graph through a chain of stages linked by inner_. Open first calls GetGraph,
 * which recurses to the innermost stage, creates the graph there and leaves a reference in each
 * stage on the way back. It then runs the steps from PrepareGraph to FinishGraph in a fixed order
 * and stops at the first failure. The default steps only forward inwards, while pins found by one
 * step reach the next through the shared context.
 */
#include "player/graph/ds_player_base.h"

#include "app/zo_registry.h"
#include "platform/graph/com_runtime.h"
#include "platform/graph/graph_types.h"
#include "platform/graph/graph_utils.h"
#include "platform/registry.h"

namespace {

// The registered display name of the filter's class; empty when there is none.
std::wstring RegisteredName(IBaseFilter* filter) {
    CLSID clsid{};
    if (FAILED(filter->GetClassID(&clsid))) return {};
    std::wstring name;
    if (!MakeRegistry(L"CLSID\\" + GuidToString(clsid), HKEY_CLASSES_ROOT)->ReadString(L"", name))
        return {};
    return name;
}

std::wstring ReportedName(IBaseFilter* filter) {
    FILTER_INFO info{};
    if (FAILED(filter->QueryFilterInfo(&info))) return {};
    // QueryFilterInfo adds a reference to the graph it reports; without this release the graph
    // would never be freed.
    if (info.pGraph) info.pGraph->Release();
    return info.achName;
}

}  // namespace

bool DsPlayerBase::Context::AddPin(IPin* pin, bool keepOther) {
    CMediaType type;
    // A pin whose type cannot be read is dropped even with keepOther, since that flag concerns
    // only unknown major types.
    if (FAILED(FirstMediaType(pin, &type))) return false;
    if (type.majortype == MEDIATYPE_Video) {
        video.emplace_back(pin);
    } else if (type.majortype == MEDIATYPE_Audio) {
        audio.emplace_back(pin);
    } else if (type.majortype == MEDIATYPE_Text || type.majortype == MEDIATYPE_Subtitle) {
        text.emplace_back(pin);
    } else if (keepOther) {
        other.emplace_back(pin);
    } else {
        return false;
    }
    return true;
}

void DsPlayerBase::Context::Clear() {
    video.clear();
    audio.clear();
    text.clear();
    other.clear();
}

// The raw pointer goes straight into a shared_ptr, so inner must come from new and have no other
// owner. This also makes shared_from_this usable in the inner stage.
DsPlayerBase::DsPlayerBase(DsPlayerBase* inner) : inner_(inner) {}

DsPlayerBase::~DsPlayerBase() = default;

void DsPlayerBase::Close() {
    // Only this stage's reference goes here; the inner stages still hold the graph while they
    // close.
    graph_.Reset();
    if (inner_) inner_->Close();
    context_.reset();
}

// The defaults differ at the end of the chain: PrepareGraph, AddProcessing and FinishGraph are
// optional and give S_OK, while a step the graph cannot do without gives E_NOTIMPL and so makes
// Open fail.
HRESULT DsPlayerBase::PrepareGraph(std::wstring& path) {
    return inner_ ? inner_->PrepareGraph(path) : S_OK;
}
HRESULT DsPlayerBase::AddSource(const std::wstring& path) {
    return inner_ ? inner_->AddSource(path) : E_NOTIMPL;
}
HRESULT DsPlayerBase::AddSplitters() { return inner_ ? inner_->AddSplitters() : E_NOTIMPL; }
HRESULT DsPlayerBase::AddDecoders() { return inner_ ? inner_->AddDecoders() : E_NOTIMPL; }
HRESULT DsPlayerBase::AddSwitchers() { return inner_ ? inner_->AddSwitchers() : E_NOTIMPL; }
HRESULT DsPlayerBase::AddProcessing() { return inner_ ? inner_->AddProcessing() : S_OK; }
HRESULT DsPlayerBase::AddRenderers() { return inner_ ? inner_->AddRenderers() : E_NOTIMPL; }
HRESULT DsPlayerBase::FinishGraph() { return inner_ ? inner_->FinishGraph() : S_OK; }
// The arguments are references, so a stage can rewrite an event and its caller sees the new
// values.
void DsPlayerBase::OnGraphEvent(long& code, LONG_PTR& param1, LONG_PTR& param2) {
    if (inner_) inner_->OnGraphEvent(code, param1, param2);
}

HRESULT DsPlayerBase::Open(const std::wstring& path) {
    // S_FALSE, for a thread already initialized, also counts and needs its own CoUninitialize.
    // Every path below must therefore reach the end of the function.
    HRESULT hr = CoInitialize(nullptr);
    if (FAILED(hr)) return hr;
    hr = GetGraph(graph_, context_);
    if (SUCCEEDED(hr)) {
        // A copy, so that PrepareGraph can substitute another path for AddSource without changing
        // the caller's string.
        std::wstring localPath = path;
        hr = PrepareGraph(localPath);
        if (SUCCEEDED(hr)) hr = AddSource(localPath);
        if (SUCCEEDED(hr)) hr = AddSplitters();
        if (SUCCEEDED(hr)) hr = AddDecoders();
        if (SUCCEEDED(hr)) hr = AddSwitchers();
        if (SUCCEEDED(hr)) hr = AddProcessing();
        if (SUCCEEDED(hr)) hr = AddRenderers();
        if (SUCCEEDED(hr)) hr = FinishGraph();
    }
    CoUninitialize();
    return hr;
}

HRESULT DsPlayerBase::GetGraph(ComPtr<IFilterGraph2>& graph, std::shared_ptr<Context>& context) {
    if (graph_) return E_UNEXPECTED;
    if (!inner_) {
        ComPtr<IFilterGraph> created;
        HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IFilterGraph,
                                      created.OutVoid());
        if (FAILED(hr)) return hr;
        ComPtr<IFilterGraph2> graph2 = created.As<IFilterGraph2>();
        if (!graph2) return E_NOINTERFACE;
        // The members are set only once the graph has the needed interface, so a failure above
        // leaves the stage unopened and Open can be tried again.
        graph_ = graph2;
        context_ = std::make_shared<Context>();
    } else {
        HRESULT hr = inner_->GetGraph(graph_, context_);
        if (FAILED(hr)) return hr;
    }
    // Open passes this stage's own members, which are already filled; an outer stage passes its
    // own, which get their references here.
    if (&graph != &graph_) graph = graph_;
    if (&context != &context_) context = context_;
    return S_OK;
}

HRESULT DsPlayerBase::AddFilter(IBaseFilter* filter, const wchar_t* defaultName) {
    if (!filter) return E_POINTER;
    if (!graph_) return E_NOINTERFACE;
    std::wstring name = RegisteredName(filter);
    if (name.empty()) name = ReportedName(filter);
    if (name.empty() && defaultName) name = defaultName;
    // With a null name the graph makes one up, so a nameless filter can still be added.
    return graph_->AddFilter(filter, name.empty() ? nullptr : name.c_str());
}
