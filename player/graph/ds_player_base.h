#pragma once
// One stage of the chain that builds a preview graph. Every building step is a virtual operation;
// a stage that adds something in a step lets its inner stage do its part first, so within a step
// the work runs from the innermost stage outwards. The stages share one graph and one Context.

#include <memory>
#include <string>
#include <vector>

#include "platform/graph/com_ptr.h"
#include "platform/graph/graph_interfaces.h"

class DsPlayerBase : public std::enable_shared_from_this<DsPlayerBase> {
public:
    // The output pins one building step leaves for the next.
    struct Context {
        std::vector<ComPtr<IPin>> video;
        std::vector<ComPtr<IPin>> audio;
        std::vector<ComPtr<IPin>> text;
        std::vector<ComPtr<IPin>> other;

        // Sorts the pin by the major type of its first typed media type; other major types are
        // kept only with keepOther. True when the pin was appended.
        bool AddPin(IPin* pin, bool keepOther);
        void Clear();
    };

    // Takes ownership of inner (null for the innermost stage).
    explicit DsPlayerBase(DsPlayerBase* inner);
    DsPlayerBase(const DsPlayerBase&) = delete;
    DsPlayerBase& operator=(const DsPlayerBase&) = delete;
    virtual ~DsPlayerBase();

    // Releases the own graph reference, closes the inner stage, releases the context.
    virtual void Close();
    virtual HRESULT PrepareGraph(std::wstring& path);
    virtual HRESULT AddSource(const std::wstring& path);
    virtual HRESULT AddSplitters();
    virtual HRESULT AddDecoders();
    virtual HRESULT AddSwitchers();
    virtual HRESULT AddProcessing();
    virtual HRESULT AddRenderers();
    virtual HRESULT FinishGraph();
    virtual void OnGraphEvent(long& code, LONG_PTR& param1, LONG_PTR& param2);

    // Builds the graph for the file, called on the outermost stage. A failed open leaves the graph
    // for the caller to Close.
    HRESULT Open(const std::wstring& path);
    // Shares the graph and the context along the chain; E_UNEXPECTED when already open.
    HRESULT GetGraph(ComPtr<IFilterGraph2>& graph, std::shared_ptr<Context>& context);
    // Adds the filter under its registered display name, else its own name, else defaultName.
    HRESULT AddFilter(IBaseFilter* filter, const wchar_t* defaultName);
    // Empty while the chain is not open.
    ComPtr<IFilterGraph2> Graph() const { return graph_; }

protected:
    // Runs the inner stage's step; E_NOTIMPL (no inner stage does it) reads as S_OK.
    template <class Step>
    HRESULT InnerStep(Step step) {
        if (!inner_) return S_OK;
        HRESULT hr = ((*inner_).*step)();
        return hr == E_NOTIMPL ? S_OK : hr;
    }

    std::shared_ptr<DsPlayerBase> inner_;
    std::shared_ptr<Context> context_;
    ComPtr<IFilterGraph2> graph_;
};
