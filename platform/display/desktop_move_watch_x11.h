#pragma once
// Internal to the Qt backend: windows dragged by an X window manager that tells a window where it
// went only when the drag ends. UI thread only.

class QApplication;

// Nothing unless the display is an X server.
void InstallDesktopMoveWatch(QApplication* app);
