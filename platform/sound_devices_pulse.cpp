/*
 * Lists PulseAudio's playback or recording devices through the DirectSound enumeration calls. Both
 * entry points go to Enumerate, which has ListDevices open a short-lived connection, gather the
 * devices in a Listing, and close it before the first user callback runs. The PulseAudio callbacks
 * run on the calling thread, while RunUntil turns the loop, so the Listing needs no lock.
 */
#include "platform/sound_devices.h"

#include "platform/wide_text.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace {

// One limit for connecting and listing together: if connecting takes 1.5 seconds, 0.5 is left for
// the list.
constexpr auto kAnswerTime = std::chrono::seconds(2);

struct Device {
    std::string name;
    std::string description;
};

struct Listing {
    std::vector<Device> devices;
    bool done = false;
};

void OnSink(pa_context*, const pa_sink_info* info, int eol, void* data) {
    auto* listing = static_cast<Listing*>(data);
    // The closing call has eol set and carries no device, so it only ends the wait.
    if (eol) listing->done = true;
    else if (info) listing->devices.push_back({info->name ? info->name : "", info->description ? info->description : ""});
}

void OnSource(pa_context*, const pa_source_info* info, int eol, void* data) {
    auto* listing = static_cast<Listing*>(data);
    // PulseAudio offers each sink's output as a monitor source too; only sources that monitor no
    // sink are listed as recording devices.
    if (eol) listing->done = true;
    else if (info && info->monitor_of_sink == PA_INVALID_INDEX)
        listing->devices.push_back({info->name ? info->name : "", info->description ? info->description : ""});
}

// Runs the loop until done() or the deadline; false at the deadline or when the loop fails.
template <class Done>
bool RunUntil(pa_mainloop* loop, std::chrono::steady_clock::time_point deadline, Done done) {
    // done() is asked before the clock, so an answer that came in the last turn still counts.
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // The timeout is in microseconds; two seconds make 2,000,000, which fits an int.
        if (pa_mainloop_prepare(loop, static_cast<int>(left.count())) < 0 || pa_mainloop_poll(loop) < 0 ||
            pa_mainloop_dispatch(loop) < 0)
            return false;
    }
    return true;
}

std::vector<Device> ListDevices(bool capture) {
    Listing listing;
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop) return {};
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Reelsmith");
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTime;
    // NOAUTOSPAWN keeps a mere listing from starting a sound server where none runs.
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        auto settled = [context] {
            const pa_context_state_t state = pa_context_get_state(context);
            // A failed or terminated context also ends the wait, so a refused connection need not
            // use up the deadline; the caller then checks for READY.
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        };
        if (RunUntil(loop, deadline, settled) && pa_context_get_state(context) == PA_CONTEXT_READY) {
            pa_operation* operation = capture ? pa_context_get_source_info_list(context, OnSource, &listing)
                                              : pa_context_get_sink_info_list(context, OnSink, &listing);
            if (operation) {
                RunUntil(loop, deadline, [&listing] { return listing.done; });
                pa_operation_unref(operation);
            }
        }
        pa_context_disconnect(context);
    }
    if (context) pa_context_unref(context);
    pa_mainloop_free(loop);
    // A listing cut short by the deadline is not told.
    return listing.done ? std::move(listing.devices) : std::vector<Device>{};
}

HRESULT Enumerate(bool capture, LPDSENUMCALLBACKW callback, void* context) {
    if (!callback) return E_INVALIDARG;
    // With no server or no devices the loop does not run and the result is still S_OK.
    for (const Device& device : ListDevices(capture)) {
        const std::wstring description = PlatformUtf8ToWide(device.description);
        const std::wstring module = PlatformUtf8ToWide(device.name);
        // The strings live only for this call, so a callback must copy what it keeps. Returning
        // FALSE ends the enumeration.
        if (!callback(nullptr, description.c_str(), module.c_str(), context)) break;
    }
    return S_OK;
}

}  // namespace

HRESULT DirectSoundEnumerateW(LPDSENUMCALLBACKW callback, void* context) { return Enumerate(false, callback, context); }

HRESULT DirectSoundCaptureEnumerateW(LPDSENUMCALLBACKW callback, void* context) {
    return Enumerate(true, callback, context);
}
