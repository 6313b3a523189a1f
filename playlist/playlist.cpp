#include "playlist/playlist.h"

#include "playlist/shuffle_random.h"

#include <algorithm>
#include <atomic>
#include <string>

namespace {

constexpr PlaylistItemId kExhaustedItemId = 2147483647;

// One counter for every playlist of the process; the adding-media worker and the main thread may
// take ids at the same time.
std::atomic<PlaylistItemId> nextItemId{1};

// Takes the next id, or 0 once the counter has reached its end (that value is never handed out).
PlaylistItemId TakeItemId() {
    PlaylistItemId id = nextItemId.load();
    while (id < kExhaustedItemId && !nextItemId.compare_exchange_weak(id, id + 1)) {
    }
    return id < kExhaustedItemId ? id : 0;
}

// The track list's "#" column shows this value: the entry's place in its playlist, counted from 1.
void Number(const Playlist::Entry& entry, std::size_t index) {
    if (entry.item) entry.item->SetTech("pl_index_in_playlist", std::to_string(index + 1));
}

}  // namespace

std::int32_t Playlist::AddItem(const PlaylistItemPtr& item) {
    PlaylistItemId id = TakeItemId();
    if (id == 0) return -1;
    items.push_back({id, item});
    Number(items.back(), items.size() - 1);
    if (unnumberedFrom_ == items.size() - 1) unnumberedFrom_ = items.size();
    if (items.size() == 1) {
        currentIndex = 0;
        return 0;
    }
    return GetCount() - 1;
}

bool Playlist::RemoveAt(std::int32_t index) {
    if (index < 0 || index >= GetCount()) return false;
    items.erase(items.begin() + index);
    unnumberedFrom_ = std::min(unnumberedFrom_, static_cast<std::size_t>(index));
    if (currentIndex >= index) --currentIndex;
    if (currentIndex == -1 && !items.empty()) currentIndex = 0;
    return true;
}

void Playlist::Clear() {
    items.clear();
    unnumberedFrom_ = 0;
    currentIndex = -1;
}

PlaylistItemPtr Playlist::GetItemAt(std::int32_t index) const {
    if (index < 0 || index >= GetCount()) return {};
    return items[index].item;
}

void Playlist::NumberItems() const {
    for (; unnumberedFrom_ < items.size(); ++unnumberedFrom_)
        Number(items[unnumberedFrom_], unnumberedFrom_);
}

PlaylistItemId Playlist::GetItemIdAt(std::int32_t index) const {
    if (index < 0 || index >= GetCount()) return 0;
    return items[index].id;
}

std::int32_t Playlist::FindIndexById(PlaylistItemId id) const {
    // Entries are only appended, with ids from one counter that only goes up: their ids ascend, so
    // a look-up costs a few steps however long the list (one per added item stays linear).
    auto it = std::lower_bound(
        items.begin(), items.end(), id,
        [](const Entry& entry, PlaylistItemId wanted) { return entry.id < wanted; });
    return it != items.end() && it->id == id ? static_cast<std::int32_t>(it - items.begin()) : -1;
}

std::int32_t Playlist::GetNextIndex(Navigation mode) const {
    const std::uint32_t n = static_cast<std::uint32_t>(items.size());
    const std::int32_t c = currentIndex;
    if (n == 0) return -1;
    // Wrapping on unsigned values makes a current index of -1 lead to the first entry.
    auto wrapped = [&] {
        return static_cast<std::int32_t>((static_cast<std::uint32_t>(c) + 1u) % n);
    };
    switch (mode) {
    case Navigation::InOrder: return c == static_cast<std::int32_t>(n) - 1 ? -1 : wrapped();
    case Navigation::RepeatAll: return wrapped();
    case Navigation::Shuffle: {
        if (n == 1) return c;
        std::int32_t r = c;
        for (int draw = 0; draw < 10; ++draw) {
            r = static_cast<std::int32_t>(
                static_cast<std::uint32_t>(ShuffleRandom::ForThisThread().Next()) % n);
            if (r != c) break;
        }
        return r;
    }
    case Navigation::PlayOne: return -1;
    case Navigation::RepeatOne: return c;
    }
    return c;  // a mode value from outside the enumeration plays the same item again
}

std::int32_t Playlist::GetPreviousIndex(Navigation mode) const {
    const std::int32_t n = GetCount();
    const std::int32_t c = currentIndex;
    if (n == 0) return -1;
    switch (mode) {
    // A current index read from a file may be anything; below the list there is no previous entry.
    case Navigation::InOrder: return c > 0 ? c - 1 : -1;
    case Navigation::RepeatAll: return c == 0 ? n - 1 : (c > 0 ? c - 1 : -1);
    case Navigation::Shuffle:
    case Navigation::PlayOne: return -1;
    case Navigation::RepeatOne: return c;
    }
    return c;
}
