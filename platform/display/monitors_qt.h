#pragma once
// Internal to the Qt backend: the desktop's screens are the monitors of the window layer. UI
// thread.

#include "platform/monitors.h"

#include <QList>

#include <vector>

class QScreen;

// The monitors of these screens in their order, named "\\.\DISPLAY1" upward, in the coordinates
// windows are placed in; the work area is the screen without the desktop's panels.
std::vector<MonitorDescription> DescribeScreens(const QList<QScreen*>& screens,
                                                const QScreen* primary);
// Installs the provider of the real screens. It follows screens that come, go or change, and then
// announces the display change to the top-level windows.
void InstallScreenMonitors();
