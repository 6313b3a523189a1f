#include "playlist/video_encoding_mgr.h"

#include "app/i_zo_multi_language.h"
#include "app/i_zo_ui_mgr.h"
#include "app/language_text.h"
#include "app/path_utils.h"
#include "app/stopwatch.h"
#include "app/text_convert.h"
#include "app/zo_temp_path.h"
#include "engine/ff_file.h"
#include "engine/ff_log_route.h"
#include "engine/ff_record_archive.h"
#include "engine/i_zo_rs_presets.h"
#include "platform/file_attributes.h"
#include "platform/message_box_codes.h"
#include "platform/program_log.h"
#include "platform/win_sync.h"
#include "playlist/classic_number_text.h"
#include "playlist/encoding_out_files.h"
#include "playlist/i_zo_encoding_destination.h"
#include "playlist/i_zo_encoding_out_files.h"
#include "playlist/playlist_item.h"
#include "playlist/wait_pumping_messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include <sys/stat.h>

namespace {

// Whether path names the item's own source file (through links as well).
bool IsSourceFile(const std::shared_ptr<PlaylistItem>& item, const std::wstring& path) {
    std::wstring source;
    if (!item->GetMeta(MetaType::ItemPath, source)) return false;
    std::error_code error;
    return std::filesystem::equivalent(WideToUtf8(source), WideToUtf8(path), error) && !error;
}

constexpr char kUseKey[] = "ZoEncodingMgr";
constexpr std::uint64_t kReportIntervalMs = 500;
constexpr int kFatalLevel = 8;  // AV_LOG_FATAL

// Milliseconds counted only while started, so that time outside the conversion loops (opening,
// finishing, questions) never counts.
class PausableStopwatch {
public:
    void Start() {
        if (running_) return;
        since_ = GetTickCount64();
        running_ = true;
    }
    void Stop() {
        if (!running_) return;
        total_ += GetTickCount64() - since_;
        running_ = false;
    }
    std::uint64_t TotalMs() const { return total_; }

private:
    std::uint64_t total_ = 0;
    std::uint64_t since_ = 0;
    bool running_ = false;
};

// FFmpeg's messages of the program's own calls go to the log signal of the queue made last; the
// lock keeps the signal alive while a line is delivered from a codec thread.
std::recursive_mutex g_logMutex;
IZoEncodingMgr::LogSignal* g_logSignal = nullptr;

void DeliverFfmpegLine(int level, const std::string& component, const std::string& line) {
    if (!component.empty()) {
        // The preview's filters: the program's log, under their component's name.
        WriteProgramLog(component, Utf8ToWide(line));
        return;
    }
    std::lock_guard lock(g_logMutex);
    if (!g_logSignal) return;
    // The engine's ordinary accounts come as they are.
    const wchar_t* prefix = level <= kFatalLevel   ? L"Fatal: "
                            : level <= kFfLogError ? L"Error: "
                                                   : L"";
    (*g_logSignal)(prefix + Utf8ToWide(line));
}

// What the exception being handled says; called only inside a catch block.
std::wstring CurrentExceptionText() {
    try {
        throw;
    } catch (const std::exception& error) {
        return Utf8ToWide(error.what());
    } catch (...) {
        return L"processing failed";
    }
}

bool ReadSeconds(const PlaylistItemPtr& item, float& seconds) {
    std::wstring text;
    if (!item || !item->GetMeta(MetaType::LengthSecondsFloat, text)) return false;
    seconds = static_cast<float>(TextToDouble(WideToUtf8(text)));
    return true;
}

// Makes every missing level of an absolute folder, outermost first. A relative folder is refused:
// it would land wherever the process happens to run.
bool MakeFolder(const std::wstring& folder) {
    if (folder.empty() || !IsAbsolutePath(folder)) return false;
    if (DirectoryExists(folder)) return true;
    for (size_t at = folder.find(L'/', 1);; at = folder.find(L'/', at + 1)) {
        std::wstring level = folder.substr(0, at);
        if (!level.empty() && !DirectoryExists(level) &&
            !CreateDirectoryW(level.c_str(), nullptr) && !DirectoryExists(level))
            return false;
        if (at == std::wstring::npos) break;
    }
    return DirectoryExists(folder);
}

// A name from the output-naming component never climbs out of the destination folder; one that
// does (from another implementation) is refused rather than followed.
bool IsContainedName(const std::wstring& name) {
    if (!name.empty() && name.front() == L'/') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find(L'/', start);
        if (end == std::wstring::npos) end = name.size();
        if (name.compare(start, end - start, L"..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

// A file name made only of dots and blanks shows nothing: "", "." or "..." would make a hidden
// "<folder>/.mp4" that every such track shares.
bool ShowsNothing(const std::wstring& fileName) {
    return fileName.find_first_not_of(L". ") == std::wstring::npos;
}

// The output name with a file name that shows nothing replaced by the source file's name (as the
// default pattern gives it, a backslash kept as a plain character); false when that shows nothing
// either.
bool WithVisibleFileName(const std::shared_ptr<PlaylistItem>& item, std::wstring& name) {
    const size_t slash = name.rfind(L'/');
    const size_t start = slash == std::wstring::npos ? 0 : slash + 1;
    if (!ShowsNothing(name.substr(start))) return true;
    std::wstring source;
    if (!item->GetMeta(MetaType::Filename, source) || ShowsNothing(source)) {
        item->GetMeta(MetaType::ItemPath, source);
        source = GetFileTitle(source);
    }
    source = RemoveForbiddenFileNameChars(source, L"\\");
    if (ShowsNothing(source)) return false;
    name = name.substr(0, start) + source;
    return true;
}

// The file (links followed) as its device and inode, so that any spelling of its path matches.
std::optional<std::pair<dev_t, ino_t>> FileIdentity(const std::wstring& path) {
    struct stat info {};
    if (::stat(WideToUtf8(path).c_str(), &info) != 0) return std::nullopt;
    return std::make_pair(info.st_dev, info.st_ino);
}

}  // namespace

class VideoEncodingMgr::Impl {
public:
    Impl(IZoQueryInterface* registry, VideoEncodingMgr* owner)
        : registry_(registry), owner_(owner) {
        std::lock_guard lock(g_logMutex);
        g_logSignal = &owner_->log_;
        logRouted_ = RouteFfmpegLogByComponent(&DeliverFfmpegLine);
    }

    ~Impl() {
        std::lock_guard lock(g_logMutex);
        if (g_logSignal == &owner_->log_) {
            if (logRouted_) RouteFfmpegLog(nullptr);
            g_logSignal = nullptr;
        }
    }

    void Run(const ZoEncodingTrackList& tracks, HANDLE stopEvent, HWND ownerWindow);
    bool IsRunning() const { return running_; }
    void SetFactory(TrackTranscoderFactory factory) { factory_ = std::move(factory); }

private:
    HANDLE StartTrack(const PlaylistItemPtr& item);
    void EncodeTrack();
    void ConvertInto(ZoTempPath& temporary);
    void UpdateTimeEstimate();
    bool StopRequested() const {
        return stopEvent_ && WaitForSingleObject(stopEvent_, 0) == WAIT_OBJECT_0;
    }
    std::wstring Text(UINT id, const wchar_t* english) const {
        return LoadText(*language_, id, english);
    }
    std::wstring Text(UINT id, const wchar_t* english, const std::wstring& arg) const {
        return FormatText(*language_, id, english, arg);
    }
    static DWORD ThreadMain(void* self) {
        static_cast<Impl*>(self)->EncodeTrack();
        return 0;
    }

    IZoQueryInterface* registry_;
    VideoEncodingMgr* owner_;
    bool logRouted_ = false;
    TrackTranscoderFactory factory_ = MakeEngineTrackTranscoder;
    // Looked up on the main thread when a run starts, so a worker never creates a component.
    std::shared_ptr<IZoMultiLanguage> language_ = std::make_shared<ZoMultiLanguageEmpty>();
    // The outputs this run has written: a later track never replaces one of them.
    std::set<std::pair<dev_t, ino_t>> written_;

    // Written by the worker while the main thread waits for it; read after its handle is signalled.
    bool running_ = false;
    float done_ = 0;
    float total_ = 0;
    float remaining_ = 0;
    PausableStopwatch runWatch_;
    PlaylistItemPtr currentItem_;
    HANDLE stopEvent_ = nullptr;
    HWND ownerWindow_ = nullptr;
    ZoTrackFinishedParam record_;
};

void VideoEncodingMgr::Impl::Run(const ZoEncodingTrackList& tracks, HANDLE stopEvent,
                                 HWND ownerWindow) {
    const ZoEncodingTrackList list = tracks;
    language_ = ComponentAccessor<IZoMultiLanguage>(registry_, kUseKey).Get();
    stopEvent_ = stopEvent;
    ownerWindow_ = ownerWindow;
    written_.clear();
    done_ = 0;
    total_ = 0;
    for (const auto& track : list) {
        float seconds = 0;
        if (ReadSeconds(track.second, seconds)) total_ += seconds;
    }
    running_ = true;
    owner_->started_();
    owner_->progress_(done_, total_);
    remaining_ = 0;
    runWatch_ = PausableStopwatch();

    for (const auto& [trackId, item] : list) {
        owner_->trackStarted_(item, trackId);
        HANDLE thread = StartTrack(item);
        if (thread) {
            // Exactly one worker at a time: should pumping fail, wait without it.
            if (WaitPumpingMessages(thread) != 1) WaitForSingleObject(thread, INFINITE);
        } else {
            float seconds = 0;
            if (ReadSeconds(item, seconds)) total_ -= seconds;
            owner_->progress_(done_, total_);
        }
        record_.trackId = trackId;
        owner_->trackFinished_(&record_);
        bool stop = StopRequested();
        if (thread) CloseHandle(thread);
        if (stop) break;
    }
    running_ = false;
    const bool canceled = StopRequested();
    // A stop that came while a track was being finished leaves that track's result as it was:
    // the log still says that the run ended there.
    const std::wstring canceledText = Text(11467, L"Canceled by user");
    if (canceled && record_.message != canceledText) owner_->log_(canceledText);
    owner_->finished_(canceled);
}

HANDLE VideoEncodingMgr::Impl::StartTrack(const PlaylistItemPtr& item) {
    record_ = ZoTrackFinishedParam();
    std::wstring name;
    if (!item ||
        !ComponentAccessor<IZoEncodingOutFiles>(registry_, kUseKey)
             .Get()
             ->MakeOutputName(item, name) ||
        !IsContainedName(name) || !WithVisibleFileName(item, name)) {
        record_.message = Text(11463, L"Error generating output filename");
        return nullptr;
    }

    auto destination = ComponentAccessor<IZoEncodingDestination>(registry_, kUseKey).Get();
    std::wstring folder;
    if (destination->GetFolderType() != DestinationSourceFolder) {
        folder = destination->GetFolder();
    } else {
        std::wstring source;
        if (!item->GetMeta(MetaType::ItemPath, source)) {
            record_.message = Text(11462, L"Error opening source file");
            return nullptr;
        }
        folder = GetPathDirectory(source);
    }
    std::wstring extension = Utf8ToWide(ComponentAccessor<IZoRsPresets>(registry_, kUseKey)
                                            .Get()
                                            ->GetCurrentPreset(nullptr)
                                            .file.extension);
    std::wstring path = folder + name + L"." + extension;
    record_.outputPath = path;
    owner_->log_(Text(11473, L"Output file: %s", path));

    size_t lastSeparator = name.rfind(L'/');
    std::wstring outputFolder = folder + (lastSeparator == std::wstring::npos
                                              ? L""
                                              : name.substr(0, lastSeparator + 1));
    if (!MakeFolder(outputFolder)) {
        record_.message = Text(11464, L"Error creating output directory");
        return nullptr;
    }

    if (FileExists(path)) {
        // The source itself is never replaced, whatever the rule says: converting a file into its
        // own place would destroy it, so the output takes the first free number instead. Nor is
        // an output that an earlier track of this run wrote.
        const std::optional<std::pair<dev_t, ino_t>> existing = FileIdentity(path);
        const bool ownOutput = existing && written_.count(*existing) != 0;
        switch (IsSourceFile(item, path) || ownOutput ? DestinationAddNumber
                                                      : destination->GetIfExist()) {
        case DestinationSkip:
            record_.message = Text(11465, L"Output file already exist, skipped");
            return nullptr;
        case DestinationAsk: {
            std::wstring question = Text(
                11431, L"Destination file already exist:\n\n%s\n\nOverwrite it?", path);
            int answer = ComponentAccessor<IZoUiMgr>(registry_, kUseKey)
                             .Get()
                             ->MessageBox(question.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION,
                                          ownerWindow_, nullptr);
            if (answer == IDCANCEL) {
                if (stopEvent_) SetEvent(stopEvent_);
                record_.message = Text(11467, L"Canceled by user");
                return nullptr;
            }
            // Only an explicit Yes replaces the file: a question that could not be asked is No.
            if (answer != IDYES) {
                record_.message = Text(11466,
                                       L"Output file already exist, skipped by user permission");
                return nullptr;
            }
            break;
        }
        case DestinationAddNumber:
            for (unsigned n = 1;; ++n) {
                path = folder + name + L" (" + std::to_wstring(n) + L")." + extension;
                if (!FileExists(path)) break;
            }
            record_.outputPath = path;
            owner_->log_(
                Text(11475, L"Output file already exist, name changed to %s", GetFileName(path)));
            break;
        case DestinationOverwrite: break;
        }
    }

    currentItem_ = item;
    HANDLE thread = CreateThread(nullptr, 0, &Impl::ThreadMain, this, 0, nullptr);
    if (!thread) record_.message = Text(11468, L"Not enough system resources");
    return thread;
}

void VideoEncodingMgr::Impl::EncodeTrack() {
    // Removes the temporary file on every way out unless it was moved into place.
    ZoTempPath temporary(record_.outputPath);
    ConvertInto(temporary);
}

void VideoEncodingMgr::Impl::ConvertInto(ZoTempPath& temporary) {
    enum class Outcome { NotFinished, Completed, Cancelled, Failed };
    const float startDone = done_;
    float position = 0;
    bool succeeded = false;
    Outcome outcome = Outcome::NotFinished;
    std::wstring source;
    currentItem_->GetMeta(MetaType::ItemPath, source);

    std::unique_ptr<ITrackTranscoder> transcoder;
    try {
        FfFile file;
        FfStreamVideo video;
        FfStreamAudio audio;
        if (!LoadFfFileText(currentItem_->GetTech("rs_file", ""), file)) {
            record_.message = L"Could not init output format settings";
        } else if (!LoadFfStreamVideoText(currentItem_->GetTech("rs_video", ""), video)) {
            record_.message = L"Could not init video settings";
        } else if (!LoadFfStreamAudioText(currentItem_->GetTech("rs_audio", ""), audio)) {
            record_.message = L"Could not init audio settings";
        } else if (!(transcoder = factory_ ? factory_() : nullptr)) {
            record_.message = Text(11471, L"Processing error");
        } else if (transcoder->StopWhen([this] { return StopRequested(); });
                   !transcoder->OpenInput(source)) {
            record_.message = Text(11462, L"Error opening source file") + L" '" + source + L"'";
        } else if (!transcoder->OpenOutput(temporary.GetPath(), video, audio, file.format_name)) {
            record_.message = Text(11469, L"Error creating output file");
        } else {
            PausableStopwatch trackWatch;
            trackWatch.Start();
            runWatch_.Start();
            std::uint64_t lastReport = 0;
            for (;;) {
                if (StopRequested()) {
                    record_.message = Text(11467, L"Canceled by user");
                    outcome = Outcome::Cancelled;
                    break;
                }
                if (!transcoder->Step()) {
                    outcome = transcoder->GetErrorCode() < 0 ? Outcome::Failed : Outcome::Completed;
                    if (outcome == Outcome::Failed)
                        record_.message = Text(11471, L"Processing error");
                    break;
                }
                position = static_cast<float>(transcoder->GetProgressSeconds());
                done_ = startDone + position;
                trackWatch.Stop();
                if (trackWatch.TotalMs() <= lastReport + kReportIntervalMs) {
                    trackWatch.Start();
                    continue;
                }
                runWatch_.Stop();
                lastReport = trackWatch.TotalMs();
                owner_->progress_(done_, total_);
                UpdateTimeEstimate();
                trackWatch.Start();
                runWatch_.Start();
            }
            runWatch_.Stop();
        }
        if (transcoder) transcoder->Finish();

        if (transcoder && transcoder->GetErrorCode() < 0) {
            record_.message = Text(11471, L"Processing error");
            std::string text = transcoder->GetErrorText();
            if (!text.empty()) record_.message = Utf8ToWide(text);
        } else if (outcome == Outcome::Completed) {
            if (std::rename(WideToUtf8(temporary.GetPath()).c_str(),
                            WideToUtf8(record_.outputPath).c_str()) == 0) {
                temporary.Release();
                succeeded = true;
                if (auto identity = FileIdentity(record_.outputPath)) written_.insert(*identity);
            } else {
                const int error = errno;
                record_.message = Text(11472, L"Output file already exist and cannot be replaced");
                WriteProgramLog(log_component::kQueue, record_.outputPath +
                                                           L": cannot be replaced: " +
                                                           Utf8ToWide(std::strerror(error)));
            }
        }
    } catch (...) {
        // The worker never lets an exception escape; the track fails and the target stays
        // untouched.
        runWatch_.Stop();
        record_.message = Text(11471, L"Processing error");
        WriteProgramLog(log_component::kQueue, record_.outputPath + L": " + CurrentExceptionText());
    }
    // The output file is closed before the temporary holder removes it.
    transcoder.reset();
    record_.succeeded = succeeded;

    float seconds = 0;
    bool hasSeconds = ReadSeconds(currentItem_, seconds);
    if (succeeded) {
        done_ = startDone + (hasSeconds ? seconds : 0);
        owner_->progress_(done_, total_);
    } else {
        done_ = startDone + position;
        if (hasSeconds) {
            total_ -= seconds - position;
            owner_->progress_(done_, total_);
        }
    }
    UpdateTimeEstimate();
}

void VideoEncodingMgr::Impl::UpdateTimeEstimate() {
    float elapsedMs = static_cast<float>(runWatch_.TotalMs());
    remaining_ = done_ > 0 ? ((total_ - done_) / done_) * elapsedMs / 1000.0f : 0.0f;
    owner_->time_(elapsedMs * 0.001f, remaining_);
}

VideoEncodingMgr::VideoEncodingMgr(IZoQueryInterface* registry)
    : impl_(std::make_unique<Impl>(registry, this)) {}

VideoEncodingMgr::~VideoEncodingMgr() { impl_.reset(); }

void VideoEncodingMgr::EncodeTracks(const ZoEncodingTrackList& tracks, HANDLE stopEvent,
                                    HWND owner) {
    impl_->Run(tracks, stopEvent, owner);
}

bool VideoEncodingMgr::IsEncoding() { return impl_->IsRunning(); }

void VideoEncodingMgr::SetTranscoderFactory(TrackTranscoderFactory factory) {
    impl_->SetFactory(std::move(factory));
}

boost::signals2::connection VideoEncodingMgr::ConnectProgress(
    const ProgressSignal::slot_type& slot) {
    return progress_.connect(slot);
}
boost::signals2::connection VideoEncodingMgr::ConnectTime(const TimeSignal::slot_type& slot) {
    return time_.connect(slot);
}
boost::signals2::connection VideoEncodingMgr::ConnectStarted(const StartedSignal::slot_type& slot) {
    return started_.connect(slot);
}
boost::signals2::connection VideoEncodingMgr::ConnectFinished(
    const FinishedSignal::slot_type& slot) {
    return finished_.connect(slot);
}
boost::signals2::connection VideoEncodingMgr::ConnectTrackStarted(
    const TrackStartedSignal::slot_type& slot) {
    return trackStarted_.connect(slot);
}
boost::signals2::connection VideoEncodingMgr::ConnectLog(const LogSignal::slot_type& slot) {
    return log_.connect(slot);
}
boost::signals2::connection VideoEncodingMgr::ConnectTrackFinished(
    const TrackFinishedSignal::slot_type& slot) {
    return trackFinished_.connect(slot);
}
