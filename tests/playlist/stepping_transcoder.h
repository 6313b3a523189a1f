#pragma once
// A transcoder that passes every call on to a real one and reports each step, so that a test acts
// at a chosen point of a conversion whatever the machine's speed.

#include "playlist/track_transcoder.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace test {

class SteppingTranscoder final : public ITrackTranscoder {
public:
    // onStep gets the number of the step just made, from 1, on the transcoding thread; onFinish,
    // when given, is called there after the inner transcoder finished.
    SteppingTranscoder(std::unique_ptr<ITrackTranscoder> inner, std::function<void(int)> onStep,
                       std::function<void()> onFinish = {})
        : inner_(std::move(inner)), onStep_(std::move(onStep)), onFinish_(std::move(onFinish)) {}
    bool OpenInput(const std::wstring& source) override { return inner_->OpenInput(source); }
    bool OpenOutput(const std::wstring& path, const FfStreamVideo& video,
                    const FfStreamAudio& audio, const std::string& muxer) override {
        return inner_->OpenOutput(path, video, audio, muxer);
    }
    void StopWhen(std::function<bool()> stopping) override {
        inner_->StopWhen(std::move(stopping));
    }
    bool Step() override {
        bool more = inner_->Step();
        onStep_(++steps_);
        return more;
    }
    void Finish() override {
        inner_->Finish();
        if (onFinish_) onFinish_();
    }
    int GetErrorCode() const override { return inner_->GetErrorCode(); }
    std::string GetErrorText() const override { return inner_->GetErrorText(); }
    double GetProgressSeconds() const override { return inner_->GetProgressSeconds(); }

private:
    std::unique_ptr<ITrackTranscoder> inner_;
    std::function<void(int)> onStep_;
    std::function<void()> onFinish_;
    int steps_ = 0;
};

}  // namespace test
