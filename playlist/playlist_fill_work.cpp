/*
 * Runs a job's body on a detached thread and passes its results to other threads through fields
 * under one mutex. The thread runs body, then done, then sets ended_, and WaitEnded takes the
 * place of a join.
 */
#include "playlist/playlist_fill_work.h"

#include "platform/program_log.h"

#include <exception>
#include <system_error>
#include <thread>

namespace {

// On the job's thread, where nothing may be thrown on.
void LogFailure(const std::string& text) noexcept {
    ReportToProgramLog(log_component::kAdding, "%s", text.c_str());
}

}  // namespace

std::shared_ptr<PlaylistFillWork> PlaylistFillWork::Start(
    std::function<void(PlaylistFillWork&)> body, std::function<void()> done) {
    // The constructor is private, which rules out std::make_shared here.
    std::shared_ptr<PlaylistFillWork> work(new PlaylistFillWork());
    try {
        std::thread([work, body = std::move(body), done = std::move(done)] {
            // An exception that left a std::thread would terminate the whole process.
            try {
                body(*work);
            } catch (const std::exception& error) {
                LogFailure(std::string("the job failed: ") + error.what());
            } catch (...) {
                LogFailure("the job failed");
            }
            try {
                if (done) done();
            } catch (...) {
                LogFailure("the job's end could not be told");
            }
            std::lock_guard lock(work->mutex_);
            // Set after done has returned, so whoever sees ended_ knows that neither callback is
            // still running.
            work->ended_ = true;
            work->endedChanged_.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // Neither body nor done has run in this case.
        return nullptr;
    }
    return work;
}

bool PlaylistFillWork::WaitEnded(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The predicate covers a job that ended before the wait began as well as spurious wake-ups.
    return endedChanged_.wait_for(lock, timeout, [this] { return ended_; });
}

bool PlaylistFillWork::HasEnded() const {
    std::lock_guard lock(mutex_);
    return ended_;
}

void PlaylistFillWork::HandOver(std::vector<PlaylistItemPtr>& items) {
    std::lock_guard lock(mutex_);
    results_.insert(results_.end(), items.begin(), items.end());
    handedOver_ = true;
}

bool PlaylistFillWork::GetHandedOver(std::vector<PlaylistItemPtr>& items) const {
    std::lock_guard lock(mutex_);
    // Replaces the caller's list instead of appending; an empty list with true means the job
    // handed over nothing.
    items = results_;
    return handedOver_;
}

void PlaylistFillWork::CountFound(const std::wstring& path) {
    std::lock_guard lock(mutex_);
    ++found_;
    lastFound_ = path;
}

std::size_t PlaylistFillWork::GetFound(std::wstring& lastPath) const {
    std::lock_guard lock(mutex_);
    lastPath = lastFound_;
    return found_;
}
