/*
 * Keeps one process-wide callback behind a mutex and forwards window messages to it, returning
 * false while the callback is empty.
 */
#include "platform/graph/graph_message_poster.h"

#include <mutex>

namespace {

std::mutex& PosterMutex()
{
    static std::mutex mutex;
    return mutex;
}

GraphMessagePoster& Poster()
{
    static GraphMessagePoster poster;  // guarded by PosterMutex()
    return poster;
}

}  // namespace

void SetGraphMessagePoster(GraphMessagePoster poster)
{
    std::lock_guard lock(PosterMutex());
    Poster() = std::move(poster);
}

bool PostGraphMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    GraphMessagePoster poster;
    {
        std::lock_guard lock(PosterMutex());
        poster = Poster();
    }
    // Called on the copy with the mutex released, so a poster may itself install another without
    // deadlock.
    return poster ? poster(window, message, wParam, lParam) : false;
}
