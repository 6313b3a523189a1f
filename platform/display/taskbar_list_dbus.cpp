/*
 * Keeps a progress fraction and a state, and broadcasts both on the session bus after each
 * accepted change. The setters check their arguments, store the value and call Send, which builds
 * the full set of properties anew, so a listener needs no earlier signal. They answer S_OK even
 * when Send finds nowhere to send to.
 */
#include "platform/display/taskbar_list.h"

#include "platform/win_user.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QVariantMap>

namespace {

constexpr char kInterface[] = "com.canonical.Unity.LauncherEntry";
constexpr char kObjectPath[] = "/com/canonical/unity/launcherentry/reelsmith";

class LauncherEntry final : public ITaskbarList3 {
public:
    HRESULT SetProgressValue(HWND window, ULONGLONG completed, ULONGLONG total) override {
        if (!IsWindow(window) || total == 0) return E_INVALIDARG;
        // Capped at 1: 3 of 4 gives 0.75, 5 of 4 gives 1.0. Converting before the division keeps
        // the fraction that integers would drop.
        progress_ = completed >= total
                        ? 1.0
                        : static_cast<double>(completed) / static_cast<double>(total);
        // An error or paused state survives new values; SetProgressState has to end it.
        if (state_ == TBPF_NOPROGRESS || state_ == TBPF_INDETERMINATE) state_ = TBPF_NORMAL;
        Send();
        return S_OK;
    }

    HRESULT SetProgressState(HWND window, TBPFLAG flags) override {
        if (!IsWindow(window)) return E_INVALIDARG;
        // progress_ stays, so a bar hidden and shown again resumes at its last fraction.
        state_ = flags;
        Send();
        return S_OK;
    }

private:
    void Send() const {
        // Without the display or a desktop entry there is no launcher to show it on.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ||
            QGuiApplication::desktopFileName().isEmpty())
            return;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return;
        const bool bar = state_ == TBPF_NORMAL || state_ == TBPF_ERROR || state_ == TBPF_PAUSED;
        QVariantMap properties;
        properties.insert(QStringLiteral("progress"), progress_);
        properties.insert(QStringLiteral("progress-visible"), bar);
        properties.insert(QStringLiteral("urgent"), state_ == TBPF_ERROR);
        QDBusMessage update = QDBusMessage::createSignal(QString::fromLatin1(kObjectPath),
                                                         QString::fromLatin1(kInterface),
                                                         QStringLiteral("Update"));
        update << QStringLiteral("application://%1.desktop").arg(QGuiApplication::desktopFileName())
               << properties;
        bus.send(update);
    }

    TBPFLAG state_ = TBPF_NOPROGRESS;
    double progress_ = 0.0;
};

}  // namespace

std::unique_ptr<ITaskbarList3> CreateTaskbarList() { return std::make_unique<LauncherEntry>(); }

void SetDesktopEntryName(const std::wstring& name) {
    QGuiApplication::setDesktopFileName(QString::fromStdWString(name));
}
