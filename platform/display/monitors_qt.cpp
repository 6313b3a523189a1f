/*
 * Keeps a copy of the desktop's screens as monitor descriptions, so that a thread other than the
 * UI thread can ask for them without touching Qt. Qt's screen signals arrive on the UI thread and
 * lead to a refresh, which describes the screens anew, compares the result with the stored copy
 * under a mutex and replaces it if they differ. Only such a difference is announced to the
 * windows. The watch and the window layer share one provider, which is filled before it is
 * installed.
 */
#include "platform/display/monitors_qt.h"

#include <QGuiApplication>
#include <QScreen>

#include <mutex>
#include <string>

namespace {

// Right and bottom are exclusive: x 1920 with width 1280 gives right 3200, where QRect::right()
// would answer 3199.
RECT ToRect(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Order counts: the same screens listed in another sequence are a change, since device names
// follow the position.
bool Same(const std::vector<MonitorDescription>& a, const std::vector<MonitorDescription>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].device != b[i].device || !Same(a[i].monitor, b[i].monitor) ||
            !Same(a[i].work, b[i].work) || a[i].primary != b[i].primary ||
            a[i].modeWidth != b[i].modeWidth || a[i].modeHeight != b[i].modeHeight ||
            a[i].bitsPerPixel != b[i].bitsPerPixel)
            return false;
    return true;
}

// Answers from a copy taken on the UI thread, so any thread may ask.
class ScreensProvider final : public MonitorProvider {
public:
    std::vector<MonitorDescription> GetMonitors() override {
        std::lock_guard lock(mutex_);
        return monitors_;
    }

    // UI thread. Answers whether the set changed.
    bool Refresh() {
        std::vector<MonitorDescription> now = DescribeScreens(QGuiApplication::screens(),
                                                              QGuiApplication::primaryScreen());
        // Without any screen the desktop is still drawn somewhere: the windows keep the virtual
        // one.
        if (now.empty()) now = MakeVirtualScreenProvider()->GetMonitors();
        // The screens are described before the lock is taken, so readers wait only for the
        // comparison and the move.
        std::lock_guard lock(mutex_);
        if (Same(now, monitors_)) return false;
        monitors_ = std::move(now);
        return true;
    }

private:
    std::mutex mutex_;
    std::vector<MonitorDescription> monitors_;  // guarded by mutex_
};

class ScreenWatch final : public QObject {
public:
    explicit ScreenWatch(std::shared_ptr<ScreensProvider> provider)
        : provider_(std::move(provider)) {
        // The result is ignored: this first filling announces nothing.
        provider_->Refresh();
        // Screens present at the start raise no screenAdded, so they are connected here.
        for (QScreen* screen : QGuiApplication::screens()) Watch(screen);
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
            Watch(screen);
            Changed();
        });
        connect(app, &QGuiApplication::screenRemoved, this, [this](QScreen*) { Changed(); });
        connect(app, &QGuiApplication::primaryScreenChanged, this, [this](QScreen*) { Changed(); });
    }

private:
    void Watch(QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, [this](const QRect&) { Changed(); });
        connect(screen, &QScreen::availableGeometryChanged, this,
                [this](const QRect&) { Changed(); });
    }
    // One rearrangement can raise several signals; those that find the stored list already up to
    // date announce nothing.
    void Changed() {
        if (provider_->Refresh()) AnnounceDisplayChange();
    }

    std::shared_ptr<ScreensProvider> provider_;
};

}  // namespace

std::vector<MonitorDescription> DescribeScreens(const QList<QScreen*>& screens,
                                                const QScreen* primary) {
    std::vector<MonitorDescription> monitors;
    for (QScreen* screen : screens) {
        if (!screen) continue;
        MonitorDescription monitor;
        // Numbered by the monitors kept, not by the place in the input: with a null second entry,
        // the third screen becomes DISPLAY2.
        monitor.device = L"\\\\.\\DISPLAY" + std::to_wstring(monitors.size() + 1);
        monitor.monitor = ToRect(screen->geometry());
        monitor.work = ToRect(screen->availableGeometry());
        monitor.primary = screen == primary;
        // Qt's geometry is in device-independent pixels, the mode in physical ones: 1280x720 at a
        // ratio of 1.5 gives 1920x1080. The monitor and work rectangles stay unscaled.
        const QSize pixels = screen->geometry().size() * screen->devicePixelRatio();
        monitor.modeWidth = pixels.width();
        monitor.modeHeight = pixels.height();
        monitor.bitsPerPixel = screen->depth();
        monitors.push_back(std::move(monitor));
    }
    return monitors;
}

// Needs the QGuiApplication to exist, since the watch connects to its signals. Later calls do
// nothing.
void InstallScreenMonitors() {
    static ScreenWatch* watch = nullptr;  // lives as long as the application
    if (watch) return;
    auto provider = std::make_shared<ScreensProvider>();
    watch = new ScreenWatch(provider);
    SetMonitorProvider(provider);
}
