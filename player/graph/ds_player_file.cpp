/*
 * Brings a media file into the graph and collects its pins in the shared context. PrepareGraph
 * reduces a file URL to a plain path, AddSource loads that path and then the companion audio found
 * beside it, and AddSplitters turns byte-stream pins into pins of separate streams. The companion
 * search runs on worker threads that share one CompanionSearch, whose lists are read and written
 * under its mutex. The caller waits for a bounded time and takes the verdicts that have arrived.
 */
#include "player/graph/ds_player_file.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cwctype>
#include <filesystem>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#include "app/path_utils.h"
#include "app/text_convert.h"
#include "engine/ff_info.h"
#include "engine/ff_log_route.h"
#include "engine/ff_stream_type.h"
#include "platform/graph/com_runtime.h"
#include "platform/graph/graph_types.h"
#include "platform/graph/graph_utils.h"
#include "platform/wide_path.h"
#include "player/graph/ds_dummy_render_filter.h"
#include "player/graph/lav_filters.h"

namespace {

bool EqualsIgnoringCase(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

// Two or three ASCII letters, as in "eng" or "de".
bool IsLanguageTag(const std::wstring& text) {
    return text.size() >= 2 && text.size() <= 3 &&
           std::all_of(text.begin(), text.end(), [](wchar_t c) {
               return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
           });
}

HRESULT LoadSource(IBaseFilter* filter, const std::wstring& path) {
    auto source = ComPtr<IBaseFilter>(filter).As<IFileSourceFilter>();
    if (!source) return VFW_E_CANNOT_LOAD_SOURCE_FILTER;
    return source->Load(path.c_str(), nullptr);
}

}  // namespace

HRESULT DsPlayerFile::PrepareGraph(std::wstring& path) {
    HRESULT hr = DsPlayerBase::PrepareGraph(path);
    if (FAILED(hr)) return hr;
    const size_t separator = path.find(L"://");
    if (separator == std::wstring::npos) return S_OK;
    const std::wstring scheme = path.substr(0, separator);
    // With the scheme "file" the separator is at 4, so 7 characters go and the path starts right
    // behind the slashes. The caller's string itself changes, also for a scheme refused below.
    path.erase(0, separator + 3);
    return EqualsIgnoringCase(scheme, L"file") ? S_OK : VFW_E_UNSUPPORTED_STREAM;
}

HRESULT DsPlayerFile::AddSource(const std::wstring& path) {
    HRESULT hr = DsPlayerBase::AddSource(path);
    // E_NOTIMPL counts as no source added by the inner stages, so this stage goes on; another
    // failure ends the step.
    if (FAILED(hr) && hr != E_NOTIMPL) return hr;
    hr = AddSourceFile(path);
    if (SUCCEEDED(hr)) AddCompanionAudio(path);
    return hr;
}

HRESULT DsPlayerFile::AddSourceFile(const std::wstring& path) {
    // FFmpeg's messages while the source probes the file name it.
    FfLogSubject subject(WideToUtf8(path));
    ComPtr<IBaseFilter> source;
    HRESULT hr = VFW_E_CANNOT_LOAD_SOURCE_FILTER;
    ComPtr<IBaseFilter> splitter;
    // The file is loaded before the filter joins the graph, so a splitter that cannot read it
    // never becomes part of the graph. source stays empty until both steps succeed, and that is
    // what lets the next attempt run.
    if (CreateLavSplitter(true, splitter.Out())) {
        hr = LoadSource(splitter.Get(), path);
        if (SUCCEEDED(hr)) hr = AddFilter(splitter.Get(), L"Source");
        if (SUCCEEDED(hr)) source = splitter;
    }
    if (!source) {
        ComPtr<IBaseFilter> chosen;
        hr = graph_->AddSourceFilter(path.c_str(), L"Source", chosen.Out());
        if (SUCCEEDED(hr)) source = chosen;
    }
    if (!source) {
        ComPtr<IBaseFilter> reader;
        hr = CoCreateInstance(CLSID_AsyncReader, nullptr, CLSCTX_ALL, IID_IBaseFilter,
                              reader.OutVoid());
        if (SUCCEEDED(hr)) hr = LoadSource(reader.Get(), path);
        if (SUCCEEDED(hr)) hr = AddFilter(reader.Get(), L"Source");
        if (SUCCEEDED(hr)) source = reader;
    }
    if (!source) return hr;
    ComPtr<IEnumPins> pins;
    if (SUCCEEDED(source->EnumPins(pins.Out()))) {
        ComPtr<IPin> pin;
        while (pins->Next(1, pin.Out(), nullptr) == S_OK) context_->AddPin(pin.Get(), true);
    }
    return hr;
}

std::vector<std::wstring> DsPlayerFile::CompanionCandidates(const std::wstring& path) {
    std::vector<std::wstring> found;
    const std::wstring extension = GetFileExtension(path);
    if (extension.empty()) return found;
    const std::wstring name = GetFileName(path);
    // The extension comes without its dot, hence the extra 1: "film.mkv" has 8 characters, less 3
    // and 1 leaves the stem "film".
    const std::wstring stem = name.substr(0, name.size() - extension.size() - 1);
    std::error_code error;
    std::filesystem::directory_iterator entries(PathFromWide(GetPathDirectory(path)), error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        std::error_code typeError;
        if (!entries->is_regular_file(typeError))
            continue;  // folders, FIFOs and devices never open
        const std::wstring candidate = WideFromPath(entries->path());
        const std::wstring candidateName = GetFileName(candidate);
        const std::wstring candidateExtension = GetFileExtension(candidate);
        // Skipping the file's own extension also keeps the file itself out of its candidates.
        if (candidateExtension.empty() || EqualsIgnoringCase(candidateExtension, extension))
            continue;
        std::wstring middle = candidateName.substr(
            0, candidateName.size() - candidateExtension.size() - 1);
        if (middle.compare(0, stem.size(), stem) != 0) continue;
        middle.erase(0, stem.size());
        // For the stem "film", "film.eng.mp3" leaves ".eng" and passes, "film.mp3" leaves nothing
        // and passes, and "film2.mp3" leaves "2" and is refused. The stem must match in case,
        // unlike the extension.
        if (!middle.empty() && !(middle[0] == L'.' && IsLanguageTag(middle.substr(1)))) continue;
        found.push_back(candidate);
    }
    std::sort(found.begin(), found.end());
    return found;
}

namespace {

// One search for companion audio, shared by the window thread and the workers, which may outlive
// the wait: the verdicts come in as the probes end.
struct CompanionSearch {
    std::mutex mutex;
    std::condition_variable changed;
    // Tells a finished listing without candidates from one still running; without it the caller
    // would take the still empty verdicts for a completed search.
    bool listed = false;
    std::vector<std::wstring> candidates;
    std::vector<int> verdicts;  // per candidate: -1 still probing, 0 not audio only, 1 audio only
    // Atomic because it is read outside the mutex, by the loop that starts the probes and by the
    // giveUp function handed to them.
    std::atomic<bool> giveUp{false};
};

bool ProbeIsAudioOnly(const std::wstring& candidate, const std::function<bool()>& giveUp) {
    FfInfo info;
    info.interrupt = giveUp;
    return info.Open(candidate) && info.streams.size() == 1 && info.streams[0] &&
           info.streams[0]->type == FfStreamTypeAudio;
}

void RunCompanionSearch(const std::shared_ptr<CompanionSearch>& search, const std::wstring& path,
                        const DsPlayerFile::CompanionProbe& probe) {
    std::vector<std::wstring> candidates = DsPlayerFile::CompanionCandidates(path);
    {
        std::lock_guard lock(search->mutex);
        search->candidates = candidates;
        // Sized once, before listed turns true and any probe starts, so each probe can write its
        // own index later without the vector moving.
        search->verdicts.assign(candidates.size(), -1);
        search->listed = true;
    }
    search->changed.notify_all();
    std::function<bool()> giveUp = [search] { return search->giveUp.load(); };
    std::vector<std::thread> probes;
    for (size_t i = 0; i < candidates.size() && !search->giveUp.load(); ++i) {
        auto settle = [search, i](bool audio) {
            {
                std::lock_guard lock(search->mutex);
                search->verdicts[i] = audio ? 1 : 0;
            }
            search->changed.notify_all();
        };
        try {
            probes.emplace_back([candidate = candidates[i], probe, giveUp, settle] {
                bool audio = false;
                try {
                    audio = probe(candidate, giveUp);
                } catch (...) {
                    // A probe that fails in any way leaves the file out.
                }
                settle(audio);
            });
        } catch (...) {
            // Without a thread nothing would ever settle this candidate, and the caller would sit
            // out the full wait.
            settle(false);
        }
    }
    // These threads must be joined before the vector goes, since destroying a joinable std::thread
    // ends the program. It is the detached outer worker that waits here, not the caller.
    for (std::thread& t : probes) t.join();
}

}  // namespace

std::vector<std::wstring> DsPlayerFile::FindCompanionAudio(const std::wstring& path,
                                                           std::chrono::milliseconds wait,
                                                           const CompanionProbe& probe) {
    auto search = std::make_shared<CompanionSearch>();
    const CompanionProbe chosen = probe ? probe : CompanionProbe(&ProbeIsAudioOnly);
    try {
        // Detached: a folder or file that does not answer keeps only its worker, never the caller.
        std::thread([search, path, chosen] {
            try {
                RunCompanionSearch(search, path, chosen);
            } catch (...) {
                std::lock_guard lock(search->mutex);
                // With listed set and no verdicts the caller's condition holds at once, so a
                // failed listing returns empty without the full wait.
                search->listed = true;
                search->changed.notify_all();
            }
        }).detach();
    } catch (const std::system_error&) {
        return {};
    }
    std::unique_lock lock(search->mutex);
    // wait_for releases the mutex while it sleeps and holds it again afterwards, so the verdicts
    // can be read below. On a timeout with verdicts 1, -1 and 0 only the first candidate is
    // returned.
    search->changed.wait_for(lock, wait, [&] {
        return search->listed && std::find(search->verdicts.begin(), search->verdicts.end(), -1) ==
                                     search->verdicts.end();
    });
    search->giveUp.store(true);
    std::vector<std::wstring> audio;
    for (size_t i = 0; i < search->verdicts.size(); ++i)
        if (search->verdicts[i] == 1) audio.push_back(search->candidates[i]);
    return audio;
}

void DsPlayerFile::AddCompanionAudio(const std::wstring& path) {
    for (const std::wstring& companion : FindCompanionAudio(path, kCompanionSearchWait))
        AddSourceFile(companion);
}

HRESULT DsPlayerFile::AddSplitters() {
    HRESULT hr = InnerStep(&DsPlayerBase::AddSplitters);
    if (FAILED(hr)) return hr;
    for (const ComPtr<IPin>& pin : context_->other) {
        ComPtr<IBaseFilter> owner = FilterOfPin(pin.Get());
        if (!owner) continue;
        ComPtr<IBaseFilter> splitter;
        if (CreateLavSplitter(false, splitter.Out())) AddFilter(splitter.Get(), L"Splitter");
        // The dummy renderer gives Connect a target, so that the graph inserts whatever filter can
        // split the byte stream. The filter found directly before it is then taken as the
        // splitter.
        ComPtr<IBaseFilter> dummy(new DsDummyRenderFilter());
        if (SUCCEEDED(AddFilter(dummy.Get(), L"Dummy"))) {
            ComPtr<IBaseFilter> upstream;
            ComPtr<IPin> dummyInput = GetInputPin(dummy.Get());
            if (SUCCEEDED(graph_->Connect(pin.Get(), dummyInput.Get())))
                upstream = UpstreamFilterOf(dummy.Get(), nullptr);
            // Removing the dummy frees the splitter's output that fed it, so the loop below finds
            // that pin unconnected and adds it with the others.
            graph_->RemoveFilter(dummy.Get());
            if (upstream && upstream.Get() != owner.Get()) {
                ComPtr<IEnumPins> pins;
                if (SUCCEEDED(upstream->EnumPins(pins.Out()))) {
                    ComPtr<IPin> output;
                    while (pins->Next(1, output.Out(), nullptr) == S_OK) {
                        PIN_DIRECTION direction = PINDIR_INPUT;
                        ComPtr<IPin> peer;
                        if (SUCCEEDED(output->QueryDirection(&direction)) &&
                            direction == PINDIR_OUTPUT && FAILED(output->ConnectedTo(peer.Out())))
                            context_->AddPin(output.Get(), false);
                    }
                }
            }
        }
        if (splitter) RemoveIfUnconnected(graph_.Get(), splitter.Get());
    }
    // The byte-stream pins are used up whether or not a splitter was found; S_OK here does not
    // promise any new pin.
    context_->other.clear();
    return S_OK;
}
