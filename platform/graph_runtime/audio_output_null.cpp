// The silent output: takes every byte at once, a little ahead of its time as a device's buffer
// would. The renderer's clock waits are its only pacing.

#include "platform/graph_runtime/audio_output.h"
#include "platform/program_log.h"

namespace {

class NullAudioOutput final : public AudioOutput {
public:
    bool Write(const BYTE*, std::size_t) override { return true; }
    bool WriteSilence(std::size_t) override { return true; }
    void Interrupt() override {}
    void Resume() override {}
    void SetPlaying(bool) override {}
    void Flush() override {}
    bool Latency(REFERENCE_TIME*) override { return false; }
    void SetVolume(long) override {}
    REFERENCE_TIME Lead() const override { return 100 * MILLISECONDS; }
};

}  // namespace

std::unique_ptr<AudioOutput> MakeNullAudioOutput() { return std::make_unique<NullAudioOutput>(); }

std::unique_ptr<AudioOutput> OpenAudioOutput(const WAVEFORMATEX& format) {
    if (std::unique_ptr<AudioOutput> pulse = OpenPulseAudioOutput(format)) {
        return pulse;
    }
    WriteProgramLog(log_component::kRenderer, L"no sound server plays the sound: it is left out");
    return MakeNullAudioOutput();
}
