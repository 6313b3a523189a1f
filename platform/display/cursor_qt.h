#pragma once
// Internal to the Qt backend: the shape of each window's widget follows what WM_SETCURSOR decides
// as the mouse enters and moves over it. UI thread only.

class QApplication;

void InstallCursorTracking(QApplication* app);
