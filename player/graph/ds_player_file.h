#pragma once
// The source stage: checks the path, adds the source filter (the companion player's splitter
// source first, then the graph's own choice, then the plain file reader), adds companion audio
// files found beside the file, and puts splitters behind byte-stream pins.

#include "player/graph/ds_player_base.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class DsPlayerFile final : public DsPlayerBase {
public:
    explicit DsPlayerFile(DsPlayerBase* inner) : DsPlayerBase(inner) {}

    // Takes a "file://" scheme off the path; any other scheme is VFW_E_UNSUPPORTED_STREAM.
    HRESULT PrepareGraph(std::wstring& path) override;
    HRESULT AddSource(const std::wstring& path) override;
    HRESULT AddSplitters() override;

    HRESULT AddSourceFile(const std::wstring& path);
    void AddCompanionAudio(const std::wstring& path);

    // The files beside path that may hold its other audio: the same name with another extension,
    // or with a language tag between ("film.eng.mp3" for "film.mkv"). Regular files only, sorted.
    static std::vector<std::wstring> CompanionCandidates(const std::wstring& path);
    // Whether a candidate holds exactly one stream, of audio; giveUp turns true once the answer is
    // no longer awaited.
    using CompanionProbe =
        std::function<bool(const std::wstring& candidate, const std::function<bool()>& giveUp)>;
    // The search for companion audio, bounded as a whole: the candidates that the folder listing
    // and the probes (on worker threads) confirmed within the wait, in candidate order. A slow
    // folder or file is left out rather than holding the caller. probe: the FFmpeg probe when
    // empty.
    static constexpr std::chrono::milliseconds kCompanionSearchWait{500};
    static std::vector<std::wstring> FindCompanionAudio(const std::wstring& path,
                                                        std::chrono::milliseconds wait,
                                                        const CompanionProbe& probe = {});
};
