#include "playlist/track_transcoder.h"

namespace {

// Until the engine's transcoder is part of the build, every track reports that it cannot be
// converted instead of pretending to.
class UnavailableTranscoder final : public ITrackTranscoder {
public:
    bool OpenInput(const std::wstring&) override { return false; }
    bool OpenOutput(const std::wstring&, const FfStreamVideo&, const FfStreamAudio&, const std::string&) override {
        return false;
    }
    bool Step() override { return false; }
    void Finish() override {}
    int GetErrorCode() const override { return -1; }
    std::string GetErrorText() const override { return "The transcoder is not available in this build"; }
    double GetProgressSeconds() const override { return 0; }
};

}  // namespace

std::unique_ptr<ITrackTranscoder> MakeEngineTrackTranscoder() { return std::make_unique<UnavailableTranscoder>(); }
