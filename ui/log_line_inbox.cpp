/*
 * Guards one vector with a mutex; TakeAll swaps it out whole, so posters are held up only briefly.
 */
#include "ui/log_line_inbox.h"

bool LogLineInbox::Post(std::wstring line) {
    std::lock_guard<std::mutex> lock(mutex_);
    bool wasEmpty = lines_.empty();
    lines_.push_back(std::move(line));
    return wasEmpty;
}

std::vector<std::wstring> LogLineInbox::TakeAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::wstring> taken;
    taken.swap(lines_);
    return taken;
}
