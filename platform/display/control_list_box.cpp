// List boxes: texts with item data and one selected entry.

#include "platform/display/qt_control.h"
#include "platform/display/qt_window_classes.h"

#include <QListWidget>

#include <cstring>
#include <vector>

namespace {

class ListBoxControl final : public QtControl {
public:
    struct Item {
        std::wstring text;
        LPARAM data = 0;
    };

    QWidget* MakeWidget(QWidget* parent) override {
        auto* list = new QListWidget(parent);
        QObject::connect(list, &QListWidget::currentRowChanged, [this](int row) {
            if (syncing || row == current_) return;
            current_ = row;
            if (style & LBS_NOTIFY) Command(LBN_SELCHANGE);
        });
        QObject::connect(list, &QListWidget::itemDoubleClicked, [this](QListWidgetItem*) {
            if (style & LBS_NOTIFY) Command(LBN_DBLCLK);
        });
        widget = list;
        Sync();
        return list;
    }

    void Sync() {
        auto* list = qobject_cast<QListWidget*>(widget.data());
        if (!list) return;
        SyncGuard guard(this);
        list->clear();
        for (auto& item : items_) list->addItem(QString::fromStdWString(item.text));
        list->setCurrentRow(current_);
    }

    bool Valid(WPARAM index) const { return index < items_.size(); }

    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case LB_ADDSTRING:
        case LB_INSERTSTRING: {
            auto at = static_cast<LRESULT>(wParam);
            if (msg == LB_ADDSTRING || at < 0 || at > static_cast<LRESULT>(items_.size()))
                at = static_cast<LRESULT>(items_.size());
            items_.insert(items_.begin() + at,
                          Item{lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"", 0});
            if (current_ >= at) ++current_;
            Sync();
            return at;
        }
        case LB_DELETESTRING:
            if (!Valid(wParam)) return LB_ERR;
            items_.erase(items_.begin() + static_cast<long>(wParam));
            if (current_ == static_cast<int>(wParam)) current_ = -1;
            else if (current_ > static_cast<int>(wParam)) --current_;
            Sync();
            return static_cast<LRESULT>(items_.size());
        case LB_RESETCONTENT:
            items_.clear();
            current_ = -1;
            Sync();
            return 0;
        case LB_GETCOUNT: return static_cast<LRESULT>(items_.size());
        case LB_GETCURSEL: return current_;
        case LB_SETCURSEL:
            current_ = Valid(wParam) ? static_cast<int>(wParam) : -1;
            Sync();
            return current_ < 0 && wParam != static_cast<WPARAM>(-1) ? LB_ERR : current_;
        case LB_GETTEXT:
            if (!Valid(wParam) || !lParam) return LB_ERR;
            std::wcscpy(reinterpret_cast<wchar_t*>(lParam), items_[wParam].text.c_str());
            return static_cast<LRESULT>(items_[wParam].text.size());
        case LB_GETTEXTLEN:
            return Valid(wParam) ? static_cast<LRESULT>(items_[wParam].text.size()) : LB_ERR;
        case LB_GETITEMDATA: return Valid(wParam) ? items_[wParam].data : LB_ERR;
        case LB_SETITEMDATA:
            if (!Valid(wParam)) return LB_ERR;
            items_[wParam].data = lParam;
            return TRUE;
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        default: return QtControl::Proc(msg, wParam, lParam);
        }
    }

private:
    std::vector<Item> items_;
    int current_ = -1;
};

}  // namespace

void RegisterListBoxClass() {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = qtcontrol::WndProc<ListBoxControl>;
    wc.lpszClassName = WC_LISTBOX;
    RegisterClassExW(&wc);
}
