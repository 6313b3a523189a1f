/*
 * Swaps the avformat_open_input entry of g_ffFormat for a static function that counts the opens
 * under a mutex, blocks the chosen one on a condition variable and then forwards to the saved
 * entry.
 */
#include "tests/ui/held_probe.h"

namespace test {

HeldProbe* HeldProbe::active_ = nullptr;

HeldProbe::HeldProbe(int heldOpen, std::chrono::seconds deadline)
    : original_(g_ffFormat.avformat_open_input), heldOpen_(heldOpen), deadline_(deadline) {
    active_ = this;
    g_ffFormat.avformat_open_input = &HeldProbe::Open;
}

HeldProbe::~HeldProbe() {
    Release();
    g_ffFormat.avformat_open_input = original_;
    active_ = nullptr;
}

bool HeldProbe::Entered() const {
    std::lock_guard lock(mutex_);
    return entered_;
}

void HeldProbe::Release() {
    std::lock_guard lock(mutex_);
    held_ = false;
    released_.notify_all();
}

bool HeldProbe::HeldTooLong() const {
    std::lock_guard lock(mutex_);
    return heldTooLong_;
}

int HeldProbe::Open(AVFormatContext** format, const char* url, const AVInputFormat* input,
                    AVDictionary** options) {
    active_->Pass();
    // Pass has given the mutex back by now, so the real opens are not serialized.
    return active_->original_(format, url, input, options);
}

void HeldProbe::Pass() {
    std::unique_lock lock(mutex_);
    if (++opens_ != heldOpen_) return;
    entered_ = true;
    // The predicate lets a Release that came before this wait end it at once.
    if (!released_.wait_for(lock, deadline_, [this] { return !held_; })) heldTooLong_ = true;
}

}  // namespace test
