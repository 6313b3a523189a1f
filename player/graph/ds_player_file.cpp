#include "player/graph/ds_player_file.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cwctype>
#include <filesystem>
#include <future>
#include <system_error>

#include "app/path_utils.h"
#include "app/text_convert.h"
#include "engine/ff_info.h"
#include "engine/ff_log_route.h"
#include "engine/ff_stream_type.h"
#include "platform/graph/com_runtime.h"
#include "platform/graph/graph_types.h"
#include "platform/wide_path.h"
#include "player/graph/ds_dummy_render_filter.h"
#include "player/graph/graph_utils.h"
#include "player/graph/lav_filters.h"

namespace {

constexpr auto kCompanionProbeWait = std::chrono::seconds(10);

bool EqualsIgnoringCase(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

// Two or three ASCII letters, as in "eng" or "de".
bool IsLanguageTag(const std::wstring& text) {
    return text.size() >= 2 && text.size() <= 3 &&
           std::all_of(text.begin(), text.end(), [](wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); });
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
    path.erase(0, separator + 3);
    return EqualsIgnoringCase(scheme, L"file") ? S_OK : VFW_E_UNSUPPORTED_STREAM;
}

HRESULT DsPlayerFile::AddSource(const std::wstring& path) {
    HRESULT hr = DsPlayerBase::AddSource(path);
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
        hr = CoCreateInstance(CLSID_AsyncReader, nullptr, CLSCTX_ALL, IID_IBaseFilter, reader.OutVoid());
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
    const std::wstring stem = name.substr(0, name.size() - extension.size() - 1);
    std::error_code error;
    std::filesystem::directory_iterator entries(PathFromWide(GetPathDirectory(path)), error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        std::error_code typeError;
        if (!entries->is_regular_file(typeError)) continue;  // folders, FIFOs and devices never open
        const std::wstring candidate = WideFromPath(entries->path());
        const std::wstring candidateName = GetFileName(candidate);
        const std::wstring candidateExtension = GetFileExtension(candidate);
        if (candidateExtension.empty() || EqualsIgnoringCase(candidateExtension, extension)) continue;
        std::wstring middle = candidateName.substr(0, candidateName.size() - candidateExtension.size() - 1);
        if (middle.compare(0, stem.size(), stem) != 0) continue;
        middle.erase(0, stem.size());
        if (!middle.empty() && !(middle[0] == L'.' && IsLanguageTag(middle.substr(1)))) continue;
        found.push_back(candidate);
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::wstring> DsPlayerFile::ProbeAudioOnly(const std::vector<std::wstring>& candidates) {
    auto giveUp = std::make_shared<std::atomic<bool>>(false);
    std::vector<std::future<bool>> probes;
    for (const std::wstring& candidate : candidates) {
        probes.push_back(std::async(std::launch::async, [candidate, giveUp] {
            FfInfo info;
            info.interrupt = [giveUp] { return giveUp->load(); };
            return info.Open(candidate) && info.streams.size() == 1 && info.streams[0] &&
                   info.streams[0]->type == FfStreamTypeAudio;
        }));
    }
    const auto deadline = std::chrono::steady_clock::now() + kCompanionProbeWait;
    std::vector<std::wstring> audio;
    for (size_t i = 0; i < probes.size(); ++i) {
        if (probes[i].wait_until(deadline) != std::future_status::ready) giveUp->store(true);
        if (probes[i].get()) audio.push_back(candidates[i]);
    }
    return audio;
}

void DsPlayerFile::AddCompanionAudio(const std::wstring& path) {
    for (const std::wstring& companion : ProbeAudioOnly(CompanionCandidates(path))) AddSourceFile(companion);
}

HRESULT DsPlayerFile::AddSplitters() {
    HRESULT hr = InnerStep(&DsPlayerBase::AddSplitters);
    if (FAILED(hr)) return hr;
    for (const ComPtr<IPin>& pin : context_->other) {
        ComPtr<IBaseFilter> owner = FilterOfPin(pin.Get());
        if (!owner) continue;
        ComPtr<IBaseFilter> splitter;
        if (CreateLavSplitter(false, splitter.Out())) AddFilter(splitter.Get(), L"Splitter");
        ComPtr<IBaseFilter> dummy(new DsDummyRenderFilter());
        if (SUCCEEDED(AddFilter(dummy.Get(), L"Dummy"))) {
            ComPtr<IBaseFilter> upstream;
            ComPtr<IPin> dummyInput = GetInputPin(dummy.Get());
            if (SUCCEEDED(graph_->Connect(pin.Get(), dummyInput.Get()))) upstream = UpstreamFilterOf(dummy.Get(), nullptr);
            graph_->RemoveFilter(dummy.Get());
            if (upstream && upstream.Get() != owner.Get()) {
                ComPtr<IEnumPins> pins;
                if (SUCCEEDED(upstream->EnumPins(pins.Out()))) {
                    ComPtr<IPin> output;
                    while (pins->Next(1, output.Out(), nullptr) == S_OK) {
                        PIN_DIRECTION direction = PINDIR_INPUT;
                        ComPtr<IPin> peer;
                        if (SUCCEEDED(output->QueryDirection(&direction)) && direction == PINDIR_OUTPUT &&
                            FAILED(output->ConnectedTo(peer.Out())))
                            context_->AddPin(output.Get(), false);
                    }
                }
            }
        }
        if (splitter) RemoveIfUnconnected(graph_.Get(), splitter.Get());
    }
    context_->other.clear();
    return S_OK;
}
