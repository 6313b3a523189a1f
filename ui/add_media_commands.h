#pragma once
// Add Files and Add Directory: the chosen files, or every file of a chosen folder tree (in name
// order) whose extension is one of the video masks, are probed one after the other and only those
// with a video stream that decodes become tracks, appended to the active playlist in probing order.
// The probing runs on the adding worker behind its progress dialog, whose Cancel adds nothing more,
// so the window keeps responding. What is chosen while another adding job runs is added after it.
// Main thread.

#include "platform/win_types.h"

#include <string>

class IZoQueryInterface;

class AddMediaCommands {
public:
    static constexpr const wchar_t* kFolderKey = L"General\\AddDirectoryPath";

    explicit AddMediaCommands(IZoQueryInterface* registry) : registry_(registry) {}

    // Asks for files over owner; cancelling, or choosing nothing usable, adds nothing.
    void OnAddFiles(HWND owner);
    // Asks for a folder over owner, starting in the folder chosen last; the choice is remembered
    // only when the chooser was confirmed.
    void OnAddDirectory(HWND owner);
    // Probes the folder tree on the adding worker and adds what it found.
    void AddFolderContents(const std::wstring& folder);

private:
    std::string ProgramKey() const;

    IZoQueryInterface* registry_;
};
