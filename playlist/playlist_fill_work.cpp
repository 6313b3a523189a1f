#include "playlist/playlist_fill_work.h"

#include <cstdio>
#include <exception>
#include <system_error>
#include <thread>

std::shared_ptr<PlaylistFillWork> PlaylistFillWork::Start(std::function<void(PlaylistFillWork&)> body,
                                                          std::function<void()> done) {
    std::shared_ptr<PlaylistFillWork> work(new PlaylistFillWork());
    try {
        std::thread([work, body = std::move(body), done = std::move(done)] {
            try {
                body(*work);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "adding media: the job failed: %s\n", error.what());
            } catch (...) {
                std::fprintf(stderr, "adding media: the job failed\n");
            }
            try {
                if (done) done();
            } catch (...) {
                std::fprintf(stderr, "adding media: the job's end could not be told\n");
            }
            std::lock_guard lock(work->mutex_);
            work->ended_ = true;
            work->endedChanged_.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return nullptr;
    }
    return work;
}

bool PlaylistFillWork::WaitEnded(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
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
