#pragma once
// Walks folder trees for the files in them, for every way of adding a folder: depth first, the
// entries of each folder in byte order of their names, so a folder's files arrive in name order
// whatever order the disk keeps them in. Links are followed and a dangling one is passed over.

#include <sys/types.h>

#include <functional>
#include <set>
#include <string>
#include <utility>

// Answers true when the caller wants the work to stop; an empty function never stops.
using StopCheck = std::function<bool()>;

// Each folder is entered at most once per walker, so a link back up the tree, or one folder
// reached twice in one job, ends. One thread at a time.
class FolderWalk {
public:
    // Told of each regular file, with its full path and its name.
    using FileVisit = std::function<void(const std::wstring& path, const std::wstring& name)>;

    explicit FolderWalk(StopCheck stop = {}) : stop_(std::move(stop)) {}

    // Visits the regular files below folder. The stop check is asked before each entry and ends
    // the whole walk. A path that is no folder, or one that cannot be listed, visits nothing.
    // visit may walk further folders with this walker.
    void Walk(const std::wstring& folder, const FileVisit& visit);

private:
    bool Stopped() const { return stop_ && stop_(); }

    StopCheck stop_;
    std::set<std::pair<dev_t, ino_t>> entered_;
};
