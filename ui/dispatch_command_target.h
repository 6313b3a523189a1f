#pragma once
// What the dispatch window does for the commands it routes; the routing table calls these.
// Main thread.

#include "platform/win_types.h"

class PlaylistCommands;

class DispatchCommandTarget {
public:
    virtual void ShowAbout() = 0;
    virtual void OpenOnlineHelp() = 0;
    virtual void CheckForUpdates() = 0;
    virtual void ShowLog() = 0;
    virtual void ShowOptions() = 0;
    virtual void AddFiles() = 0;
    virtual void AddDirectory() = 0;
    virtual void RequestClose() = 0;
    // id - ID_PRODUCT_FIRST is the product's position in the menu.
    virtual void RunProductCommand(UINT id) = 0;
    // id - ID_LANGUAGE_FIRST is the language's index.
    virtual void SelectLanguageCommand(UINT id) = 0;
    virtual PlaylistCommands& Playlist() = 0;
    virtual ~DispatchCommandTarget() = default;
};
