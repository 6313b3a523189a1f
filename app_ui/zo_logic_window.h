#pragma once
// The program's own dialogs that host a logic: ZoModalWindow and ZoModelessWindow over a dialog
// class (a CDialogImpl with its IDD), the factories that ask the skin manager first, and
// ZoDefaultModal, a modal dialog with no class of its own. Main thread.

#include "app/i_zo_ui_mgr.h"
#include "app/window_operations.h"
#include "app_ui/zo_base_logic.h"
#include "app_ui/zo_logic_filters.h"
#include "platform/display/dialog_impl.h"
#include "platform/win_window.h"

namespace zologic {

// Routes a message of the dialog to its logic after the dialog class's own map; modal dialogs end
// on a refusal, modeless ones only detach.
template <class Base>
class Binding : public Base, public ZoLogicHost {
public:
    explicit Binding(ZoBaseLogic* logic, bool modal) : logic_(logic), modal_(modal) {}
    ~Binding() override { Detach(); }

    void ForgetLogic() override {
        logic_ = nullptr;
        attached_ = false;
    }
    bool IsAttached() const { return attached_; }

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override {
        if (dwMsgMapID != 0) return FALSE;
        if (Base::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, 0)) return TRUE;
        if (uMsg == WM_INITDIALOG) {
            if (!logic_) {
                ::EndDialog(hWnd, -1);
                lResult = TRUE;
                return TRUE;
            }
            if (modal_) logic_->m_modalCb = ModalCallback();
            attached_ = true;
            logic_->m_host = this;
            HWND previous = logic_->m_window;
            logic_->m_window = hWnd;
            if (!logic_->OnWindowChanged(previous)) {
                Detach();
                if (modal_) {
                    ::EndDialog(hWnd, -1);
                    lResult = TRUE;
                    return TRUE;
                }
                return FALSE;
            }
            lResult = TRUE;
            if (logic_ && attached_)
                logic_->ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, 0);
            return TRUE;
        }
        if (uMsg == WM_DESTROY) {
            if (logic_ && attached_) {
                HWND previous = logic_->m_window;
                logic_->m_window = nullptr;
                logic_->m_host = nullptr;
                if (modal_ && logic_->m_modalCb == ModalCallback()) logic_->m_modalCb = nullptr;
                attached_ = false;
                ZoBaseLogic* logic = logic_;
                // This dialog is done with the logic; it may be destroyed any time from now on.
                logic_ = nullptr;
                logic->OnWindowChanged(previous);
            }
            return FALSE;
        }
        if (!logic_ || !attached_) return FALSE;
        return logic_->ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, 0);
    }

protected:
    virtual ZoLogicModalDialogCb* ModalCallback() { return nullptr; }

    void Detach() {
        if (!logic_) return;
        if (logic_->m_host == this) logic_->m_host = nullptr;
        if (logic_->m_modalCb == ModalCallbackIfSet()) logic_->m_modalCb = nullptr;
        if (attached_) logic_->m_window = nullptr;
        attached_ = false;
        // Never kept once detached: the logic may be destroyed any time after.
        logic_ = nullptr;
    }

    ZoBaseLogic* logic_;

private:
    ZoLogicModalDialogCb* ModalCallbackIfSet() { return modal_ ? ModalCallback() : nullptr; }

    bool modal_;
    bool attached_ = false;
};

}  // namespace zologic

template <class TDialog>
class ZoModalWindow : public zologic::Binding<TDialog>, public ZoLogicModalDialogCb {
public:
    explicit ZoModalWindow(ZoBaseLogic* logic) : zologic::Binding<TDialog>(logic, /*modal=*/true) {}
    ~ZoModalWindow() override { this->Detach(); }
    void EndDialog(int result) override { ::EndDialog(this->m_hWnd, result); }

protected:
    ZoLogicModalDialogCb* ModalCallback() override { return this; }
};

// Every own modeless dialog hears the dialog keys (Tab, the arrows, Esc, Enter) while it exists.
template <class TDialog>
class ZoModelessWindow : public zologic::Binding<TDialog>,
                         public CDlgBehavior<ZoModelessWindow<TDialog>> {
public:
    explicit ZoModelessWindow(ZoBaseLogic* logic)
        : zologic::Binding<TDialog>(logic, /*modal=*/false) {}

    void SetDeleteOnFinalMessage(bool on) { deleteOnFinal_ = on; }

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override {
        CDlgBehavior<ZoModelessWindow>::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult,
                                                             dwMsgMapID);
        if (dwMsgMapID == 0 && uMsg == WM_APP_GET_DIALOG_ID) {
            lResult = TDialog::IDD;
            return TRUE;
        }
        return zologic::Binding<TDialog>::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult,
                                                               dwMsgMapID);
    }

    void OnFinalMessage(HWND hwnd) override {
        TDialog::OnFinalMessage(hwnd);
        if (deleteOnFinal_) delete this;
    }

private:
    bool deleteOnFinal_ = false;
};

// -1 without a logic or a skin manager; else the skin's dialog result, or the own dialog's. The
// skin manager is asked for skinDialogId.
template <class TDialog>
INT_PTR RunLogicDialog(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin, UINT skinDialogId) {
    if (!logic || !skin) return -1;
    INT_PTR skinned = skin->DoModalDialog(logic, skinDialogId, parent);
    if (skinned != -1) return skinned;
    ZoModalWindow<TDialog> dialog(logic);
    return dialog.DoModal(parent);
}

// Null without a logic or a skin manager, or when the own dialog cannot be made. The own dialog
// object frees itself once its window is gone. TWindow is the own class when it adds to the
// binding (messages the logic leaves alone); it is made from the logic and the extra arguments.
template <class TDialog, class TWindow = ZoModelessWindow<TDialog>, class... Extra>
HWND CreateLogicDialog(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin, Extra... extra) {
    if (!logic || !skin) return nullptr;
    if (HWND skinned = skin->CreateModelessDialog(logic, TDialog::IDD, parent)) return skinned;
    auto* dialog = new TWindow(logic, extra...);
    HWND hwnd = dialog->Create(parent);
    if (!hwnd || !IsWindow(hwnd)) {
        // A window that came and went during creation has already had its final message.
        if (dialog->m_hWnd) dialog->DestroyWindow();
        delete dialog;
        return nullptr;
    }
    dialog->SetDeleteOnFinalMessage(true);
    return hwnd;
}

// A modal dialog of a resource with no class of its own: centred on its owner when asked, and
// ended by the commands IDOK to IDNO that its logic leaves alone.
template <int ResourceId, bool Center>
class ZoDefaultDialog : public CDialogImpl<ZoDefaultDialog<ResourceId, Center>> {
public:
    enum { IDD = ResourceId };

    BEGIN_MSG_MAP(ZoDefaultDialog)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    END_MSG_MAP()

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled) {
        if (Center) CenterWindow(this->m_hWnd);
        handled = FALSE;
        return TRUE;
    }
};

template <int ResourceId, bool Center>
class ZoDefaultModal : public ZoModalWindow<ZoDefaultDialog<ResourceId, Center>> {
public:
    using ZoModalWindow<ZoDefaultDialog<ResourceId, Center>>::ZoModalWindow;

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override {
        if (ZoModalWindow<ZoDefaultDialog<ResourceId, Center>>::ProcessWindowMessage(
                hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID))
            return TRUE;
        if (dwMsgMapID == 0 && uMsg == WM_COMMAND && LOWORD(wParam) >= 1 && LOWORD(wParam) <= 7) {
            ::EndDialog(hWnd, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    }
};
