/*
 * Answers the DirectSound enumeration calls from the PulseAudio server. Each call passes through
 * Enumerate to ListDevices, which hands out a list kept from a recent query or has QueryServer
 * connect, gather both kinds through the two list callbacks and disconnect. The exchange runs on
 * the calling thread in a main loop of its own under one deadline, so a missing or silent server
 * gives an empty list instead of an endless wait.
 */
#include "platform/display/sound_devices.h"

#include "platform/wide_text.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr auto kAnswerTime = std::chrono::seconds(2);
constexpr auto kKeepTime = std::chrono::seconds(2);

struct Device {
    std::string name;
    std::string description;
};

// Both kinds from one query of the server.
struct Listing {
    std::vector<Device> outputs;
    std::vector<Device> inputs;
    bool outputsDone = false;
    bool inputsDone = false;
};

// Called once per sink with eol 0, then a last time with eol nonzero and no info. A negative eol
// reports an error and ends the wait as well.
void OnSink(pa_context*, const pa_sink_info* info, int eol, void* data) {
    auto* listing = static_cast<Listing*>(data);
    if (eol) listing->outputsDone = true;
    else if (info)
        listing->outputs.push_back(
            {info->name ? info->name : "", info->description ? info->description : ""});
}

// As OnSink, but leaves out monitor sources, which record what an output plays and are not
// microphones or line inputs.
void OnSource(pa_context*, const pa_source_info* info, int eol, void* data) {
    auto* listing = static_cast<Listing*>(data);
    if (eol) listing->inputsDone = true;
    else if (info && info->monitor_of_sink == PA_INVALID_INDEX)
        listing->inputs.push_back(
            {info->name ? info->name : "", info->description ? info->description : ""});
}

// Runs the loop until done() or the deadline; false at the deadline or when the loop fails.
template <class Done>
bool RunUntil(pa_mainloop* loop, std::chrono::steady_clock::time_point deadline, Done done) {
    // done() is tested before the clock, so an answer that arrived in the last round counts even
    // when the deadline has passed meanwhile.
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        if (pa_mainloop_prepare(loop, static_cast<int>(left.count())) < 0 ||
            pa_mainloop_poll(loop) < 0 || pa_mainloop_dispatch(loop) < 0)
            return false;
    }
    return true;
}

Listing QueryServer() {
    Listing listing;
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop) return listing;
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Reelsmith");
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTime;
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        // A failed or terminated context settles too, which ends the wait early; hence the second
        // check for READY below.
        auto settled = [context] {
            const pa_context_state_t state = pa_context_get_state(context);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        };
        if (RunUntil(loop, deadline, settled) &&
            pa_context_get_state(context) == PA_CONTEXT_READY) {
            // Both requests are under way at once and share what is left of the two seconds. A
            // null operation is not waited for, and its done flag stays false, so its list ends up
            // empty.
            pa_operation* sinks = pa_context_get_sink_info_list(context, OnSink, &listing);
            pa_operation* sources = pa_context_get_source_info_list(context, OnSource, &listing);
            RunUntil(loop, deadline, [&] {
                return (!sinks || listing.outputsDone) && (!sources || listing.inputsDone);
            });
            if (sinks) pa_operation_unref(sinks);
            if (sources) pa_operation_unref(sources);
        }
        pa_context_disconnect(context);
    }
    // The context uses the loop's API, so it is released before the loop is freed.
    if (context) pa_context_unref(context);
    pa_mainloop_free(loop);
    // A list cut short by the deadline is not told.
    if (!listing.outputsDone) listing.outputs.clear();
    if (!listing.inputsDone) listing.inputs.clear();
    return listing;
}

// A report asks for the outputs and then the inputs (or the other way round): one query of the
// server answers both, the other kind's list kept for its call that follows soon after.
std::vector<Device> ListDevices(bool capture) {
    static std::mutex mutex;
    static std::optional<std::vector<Device>> kept[2];  // by kind, capture second
    static std::chrono::steady_clock::time_point keptAt;
    // Held during the query too: a simultaneous call for the other kind waits, then takes the list
    // kept for it.
    std::lock_guard lock(mutex);
    std::optional<std::vector<Device>>& mine = kept[capture];
    // A kept list is handed out once. Asking for outputs, inputs, inputs within two seconds
    // queries for the first and the third call.
    if (mine && std::chrono::steady_clock::now() - keptAt <= kKeepTime) {
        std::vector<Device> devices = std::move(*mine);
        mine.reset();
        return devices;
    }
    Listing listing = QueryServer();
    mine.reset();
    // Empty lists of a failed query are kept as well, which spares the other kind's call a second
    // wait.
    kept[!capture] = std::move(capture ? listing.outputs : listing.inputs);
    keptAt = std::chrono::steady_clock::now();
    return std::move(capture ? listing.inputs : listing.outputs);
}

HRESULT Enumerate(bool capture, LPDSENUMCALLBACKW callback, void* context) {
    if (!callback) return E_INVALIDARG;
    for (const Device& device : ListDevices(capture)) {
        const std::wstring description = PlatformUtf8ToWide(device.description);
        const std::wstring module = PlatformUtf8ToWide(device.name);
        if (!callback(nullptr, description.c_str(), module.c_str(), context)) break;
    }
    return S_OK;
}

}  // namespace

HRESULT DirectSoundEnumerateW(LPDSENUMCALLBACKW callback, void* context) {
    return Enumerate(false, callback, context);
}

HRESULT DirectSoundCaptureEnumerateW(LPDSENUMCALLBACKW callback, void* context) {
    return Enumerate(true, callback, context);
}
