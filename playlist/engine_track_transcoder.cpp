/*
 * Adapts FfTranscoder to ITrackTranscoder, so a track can be converted through the interface
 * alone; each call goes straight to the one engine object the adapter holds.
 */
#include "playlist/track_transcoder.h"

#include "engine/ff_transcoder.h"

namespace {

class EngineTrackTranscoder final : public ITrackTranscoder {
public:
    bool OpenInput(const std::wstring& source) override { return transcoder_.OpenInput(source); }
    bool OpenOutput(const std::wstring& path, const FfStreamVideo& video,
                    const FfStreamAudio& audio, const std::string& muxer) override {
        // The engine takes shared pointers to const settings, so video and audio are copied here
        // and the caller's own objects need not outlive the call.
        return transcoder_.OpenOutput(path, std::make_shared<const FfStreamVideo>(video),
                                      std::make_shared<const FfStreamAudio>(audio), muxer);
    }
    bool Step() override { return transcoder_.Step(); }
    void StopWhen(std::function<bool()> stopping) override {
        transcoder_.StopWhen(std::move(stopping));
    }
    void Finish() override { transcoder_.Finish(); }
    int GetErrorCode() const override { return transcoder_.GetErrorCode(); }
    std::string GetErrorText() const override { return transcoder_.GetErrorText(); }
    double GetProgressSeconds() const override { return transcoder_.GetProgressSeconds(); }

private:
    FfTranscoder transcoder_;
};

}  // namespace

// The caller owns the result, and each one has its own engine object.
std::unique_ptr<ITrackTranscoder> MakeEngineTrackTranscoder() {
    return std::make_unique<EngineTrackTranscoder>();
}
