#pragma once
// The innermost stage: installs the builder callback, and after building removes the filters left
// without a connection, empties the context and writes the graph file.

#include "player/graph/ds_player_base.h"

class DsPlayerCommon final : public DsPlayerBase {
public:
    // dumpPath: where each built graph is written; empty writes none.
    explicit DsPlayerCommon(std::wstring dumpPath);

    HRESULT PrepareGraph(std::wstring& path) override;
    HRESULT FinishGraph() override;

    // video.grf in the user's own data folder of the program; empty without one. A fixed name in
    // the shared temporary folder would let another user put a link there.
    static std::wstring DefaultDumpPath();

private:
    std::wstring dumpPath_;
    ComPtr<IAMGraphBuilderCallback> builderCallback_;
};
