#pragma once

#include "app/component_accessor.h"
#include "playlist/playlist_item.h"

#include <boost/signals2.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class PlaylistFillWork;
class ZoTempPath;

// The way new tracks enter the active playlist: ready items from the main window, and paths
// (files, folders, list files) resolved on a worker behind the adding-progress dialog. One job runs
// at a time. Main thread only; BulkAdd fires on the main thread.
class IZoPlaylistFill {
public:
    using BulkAddSignal = boost::signals2::signal<void(const bool&)>;
    using Position = boost::signals2::connect_position;
    // Probes on the adding worker: appends the items it accepts, in order, asks work.StopRequested
    // between files and tells work.CountFound of each item for the progress text.
    using ProbeJob =
        std::function<void(std::vector<PlaylistItemPtr>& items, PlaylistFillWork& work)>;

    // BulkAdd(true) comes before an add of two items or more, BulkAdd(false) after it.
    virtual boost::signals2::connection ConnectBulkAdd(const BulkAddSignal::slot_type& slot,
                                                       Position position) = 0;
    // Replaces the active playlist by what the path resolves to, synchronously. False when a job
    // runs or nothing was resolved.
    virtual bool OpenPath(const std::wstring& path, std::int32_t kind) = 0;
    virtual void AddFolderDialog(bool dvd, bool replaceAndPlay) = 0;
    virtual void AddFilesDialog(std::int32_t kind, bool replaceAndPlay, bool ask3dLayout) = 0;
    // Resolves the list file on the worker; without one the user picks list files. The job keeps a
    // reference to the file until it ends.
    virtual void OpenPlaylistFile(bool replaceAndPlay,
                                  const std::shared_ptr<ZoTempPath>& listFile) = 0;
    virtual void SavePlaylistDialog() = 0;
    // Appends the items to the active playlist in order; with replaceAndPlay the playlist is
    // cleared first and playback starts with the first new item. An empty list does nothing.
    virtual void AddFiles(const std::vector<PlaylistItemPtr>& items, bool replaceAndPlay) = 0;
    // Paths dropped or named on the command line: written to a temporary list that a job resolves.
    // A request while a job runs is queued behind it.
    virtual void OpenPathList(const std::vector<std::wstring>& paths, bool replaceAndPlay) = 0;
    // Appends what the path resolves to, synchronously; a folder with "VIDEO_TS" is one DVD item.
    // False when a job runs or nothing was resolved.
    virtual bool AddPath(const std::wstring& path) = 0;
    // Runs the probe on the adding worker behind the adding-progress dialog (its progress and
    // Cancel), then appends what it accepted as AddFiles(items, false) does, in steps between which
    // the message loop runs; Cancel adds nothing more.
    // A request while a job runs is queued behind it, as a drop is, and that job's dialog comes
    // forward.
    virtual void AddProbedFiles(ProbeJob probe) = 0;
    virtual void Reserved(std::intptr_t, std::intptr_t) = 0;
    virtual ~IZoPlaylistFill() = default;
};

// Not final: test doubles derive from it and answer only what they need.
class ZoPlaylistFillEmpty : public IZoPlaylistFill {
public:
    boost::signals2::connection ConnectBulkAdd(const BulkAddSignal::slot_type&, Position) override {
        return {};
    }
    bool OpenPath(const std::wstring&, std::int32_t) override { return false; }
    void AddFolderDialog(bool, bool) override {}
    void AddFilesDialog(std::int32_t, bool, bool) override {}
    void OpenPlaylistFile(bool, const std::shared_ptr<ZoTempPath>&) override {}
    void SavePlaylistDialog() override {}
    void AddFiles(const std::vector<PlaylistItemPtr>&, bool) override {}
    void OpenPathList(const std::vector<std::wstring>&, bool) override {}
    bool AddPath(const std::wstring&) override { return false; }
    void AddProbedFiles(ProbeJob) override {}
    void Reserved(std::intptr_t, std::intptr_t) override {}
};

template <>
struct ComponentTraits<IZoPlaylistFill> {
    static constexpr const char* kName = "ZoPlaylistFill";
    using Empty = ZoPlaylistFillEmpty;
};
