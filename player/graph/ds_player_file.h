#pragma once
// The source stage: checks the path, adds the source filter (the companion player's splitter
// source first, then the graph's own choice, then the plain file reader), adds companion audio
// files found beside the file, and puts splitters behind byte-stream pins.

#include "player/graph/ds_player_base.h"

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
    // Those of the candidates that hold exactly one stream, of audio. The probes run on worker
    // threads and are given up after a bounded wait, so a slow or stuck file cannot hold the
    // caller for long.
    static std::vector<std::wstring> ProbeAudioOnly(const std::vector<std::wstring>& candidates);
};
