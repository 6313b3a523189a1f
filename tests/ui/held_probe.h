#pragma once
// Holds the program's probes where they open a file, for a test that must see an adding job at
// work however fast the machine probes: while the guard lives, the probe that opens the n-th file
// (counting from the guard's making) waits until Release; the ones before and after it pass. Should
// nobody release it, the hold ends by itself after the deadline, which HeldTooLong tells: the test
// then fails instead of hanging. One guard at a time, made and dropped on the main thread while no
// probe runs (the test waits for the adding worker to end first).

#include "engine/ff_api.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace test {

class HeldProbe {
public:
    explicit HeldProbe(int heldOpen, std::chrono::seconds deadline = std::chrono::seconds(60));
    ~HeldProbe();
    HeldProbe(const HeldProbe&) = delete;
    HeldProbe& operator=(const HeldProbe&) = delete;

    // Whether the held probe has come and waits (or waited).
    bool Entered() const;
    void Release();
    bool HeldTooLong() const;

private:
    static int Open(AVFormatContext** format, const char* url, const AVInputFormat* input,
                    AVDictionary** options);
    void Pass();

    static HeldProbe* active_;
    decltype(FfFormatApi::avformat_open_input) original_;
    const int heldOpen_;
    const std::chrono::seconds deadline_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    int opens_ = 0;
    bool entered_ = false;
    bool held_ = true;
    bool heldTooLong_ = false;
};

}  // namespace test
