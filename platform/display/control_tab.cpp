// The tab control over a QTabBar: the tabs only, since the page area belongs to the sibling
// controls the dialog shows and hides itself.

#include "platform/display/qt_control.h"
#include "platform/display/qt_window_classes.h"
#include "platform/display/win_tab.h"

#include <QTabBar>

#include <algorithm>
#include <vector>

namespace {

// Holds the tabs and the selected index, with the QTabBar as their mirror. Messages change the
// list or index and call Sync() to rewrite the bar. A user's pick travels the other way, from the
// bar's signal to UserChanged(), which asks the parent before it takes the new index.
class TabControl final : public QtControl {
public:
    // The lambda captures this and the connection has no context object, so Qt would not end it
    // with the control; a bar that lived longer would call into a dead object.
    ~TabControl() override { QObject::disconnect(changed_); }

    QWidget* MakeWidget(QWidget* parent) override {
        auto* bar = new QTabBar(parent);
        bar->setDrawBase(true);
        bar->setExpanding(false);
        bar->setFocusPolicy(Qt::StrongFocus);
        widget = bar;
        Sync();
        // Connected after the first Sync(), so filling the bar is not heard as a selection.
        changed_ = QObject::connect(bar, &QTabBar::currentChanged,
                                    [this](int index) { UserChanged(index); });
        return bar;
    }

    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        // The arrows choose a tab, not the dialog's next control.
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case TCM_GETITEMCOUNT: return static_cast<LRESULT>(tabs_.size());
        case TCM_INSERTITEMW: {
            const auto* item = reinterpret_cast<const TCITEMW*>(lParam);
            if (!item) return -1;
            Tab tab;
            if ((item->mask & TCIF_TEXT) && item->pszText) tab.text = item->pszText;
            if (item->mask & TCIF_PARAM) tab.param = item->lParam;
            // An index past the end appends: 10 with three tabs becomes 3.
            const std::size_t at = std::min(static_cast<std::size_t>(wParam), tabs_.size());
            tabs_.insert(tabs_.begin() + static_cast<std::ptrdiff_t>(at), tab);
            // The first tab becomes the selected one. Later the same tab stays selected: with
            // current_ 1, an insertion at 0 makes it 2.
            if (current_ < 0) current_ = 0;
            else if (static_cast<std::size_t>(current_) >= at) ++current_;
            Sync();
            return static_cast<LRESULT>(at);
        }
        case TCM_GETITEMW: {
            auto* item = reinterpret_cast<TCITEMW*>(lParam);
            if (!item || wParam >= tabs_.size()) return FALSE;
            const Tab& tab = tabs_[wParam];
            if (item->mask & TCIF_TEXT) CopyText(tab.text, item->pszText, item->cchTextMax);
            if (item->mask & TCIF_PARAM) item->lParam = tab.param;
            return TRUE;
        }
        case TCM_GETCURSEL: return current_;
        case TCM_SETCURSEL: {
            // wParam is unsigned, so -1 is refused here too and the selection stays.
            if (wParam >= tabs_.size()) return -1;
            const int previous = current_;
            current_ = static_cast<int>(wParam);
            Sync();
            return previous;
        }
        default: return QtControl::Proc(msg, wParam, lParam);
        }
    }

private:
    struct Tab {
        std::wstring text;
        LPARAM param = 0;
    };

    void Sync() {
        auto* bar = qobject_cast<QTabBar*>(widget.data());
        if (!bar) return;
        // Adding, removing and selecting tabs make the bar emit currentChanged; UserChanged()
        // ignores it while syncing is set.
        SyncGuard guard(this);
        while (bar->count() > static_cast<int>(tabs_.size())) bar->removeTab(bar->count() - 1);
        for (std::size_t i = 0; i < tabs_.size(); ++i) {
            const QString text = QString::fromStdWString(tabs_[i].text);
            if (static_cast<int>(i) < bar->count()) bar->setTabText(static_cast<int>(i), text);
            else bar->addTab(text);
        }
        // Comes last, since the bar may pick a current tab itself while tabs are added or removed.
        bar->setCurrentIndex(current_);
    }

    // The user picked a tab: the parent may keep the one before.
    void UserChanged(int index) {
        if (syncing || index < 0 || index == current_) return;
        NMHDR hdr;
        // The bar has already switched by now, so a refusal needs Sync() to put it back on
        // current_.
        if (Notify(hdr, TCN_SELCHANGING) != 0) {
            Sync();
            return;
        }
        // Set before TCN_SELCHANGE, so a parent that asks TCM_GETCURSEL while handling it gets the
        // new tab.
        current_ = index;
        NMHDR changed;
        Notify(changed, TCN_SELCHANGE);
    }

    std::vector<Tab> tabs_;
    // -1 as long as there are no tabs.
    int current_ = -1;
    QMetaObject::Connection changed_;
};

}  // namespace

void RegisterTabClass() {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = qtcontrol::WndProc<TabControl>;
    wc.lpszClassName = WC_TABCONTROLW;
    RegisterClassExW(&wc);
}
