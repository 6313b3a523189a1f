/*
 * Links the controls of a destination dialog with the destination component in both directions.
 * Commands from the dialog are written to the component, and the component's signals come back
 * through the handlers that write to the controls. The dialog may come and go while the logic
 * lives: without a window the signals are ignored, and OnWindowChanged reads the current values
 * from the component to catch up.
 */
#include "ui/track_list/destination_logic.h"

#include "app/component_accessor.h"
#include "app/i_zo_multi_language.h"
#include "app/language_text.h"
#include "app/open_with_desktop.h"
#include "platform/display/win_dialog.h"
#include "platform/display/win_shell_ui.h"
#include "platform/display/win_window_display.h"
#include "playlist/destination_texts.h"
#include "playlist/encoding_destination.h"

namespace {

// The rules in the order the combo box lists them.
constexpr DestinationIfExist kComboOrder[] = {DestinationAsk, DestinationSkip, DestinationOverwrite,
                                              DestinationAddNumber};
constexpr UINT kBrowseTitleId = 11430;

}  // namespace

// Connecting is a second step because weak_from_this gives an empty pointer until a shared_ptr
// owns the object, which is not yet so in the constructor.
std::shared_ptr<DestinationLogic> DestinationLogic::Create(IZoQueryInterface* registry) {
    std::shared_ptr<DestinationLogic> logic(new DestinationLogic(registry));
    logic->ConnectSignals();
    return logic;
}

std::shared_ptr<IZoEncodingDestination> DestinationLogic::Destination() const {
    return ComponentAccessor<IZoEncodingDestination>(registry_).Get();
}

void DestinationLogic::ConnectSignals() {
    // Each slot tracks the logic: a signal that fires while the logic goes calls nothing.
    const std::weak_ptr<DestinationLogic> self = weak_from_this();
    auto destination = Destination();
    connections_.emplace_back(destination->ConnectFolderTypeChanged(
        IZoEncodingDestination::FolderTypeChangedSignal::slot_type(
            [this](const DestinationFolderType& type) { OnFolderTypeChanged(type); })
            .track_foreign(self)));
    connections_.emplace_back(destination->ConnectFolderChanged(
        IZoEncodingDestination::FolderChangedSignal::slot_type([this](const std::wstring& folder) {
            OnFolderChanged(folder);
        }).track_foreign(self)));
    connections_.emplace_back(destination->ConnectIfExistChanged(
        IZoEncodingDestination::IfExistChangedSignal::slot_type(
            [this](const DestinationIfExist& action) { OnIfExistChanged(action); })
            .track_foreign(self)));
}

void DestinationLogic::OnFolderTypeChanged(int type) {
    if (!m_window) return;
    const int radio = ToFolderType(type) == DestinationSourceFolder ? kSourceFolderRadio
                                                                    : kSpecificFolderRadio;
    // A dialog may lack the radio buttons, and a choice already shown is left alone.
    // CheckRadioButton clears every button from the first id to the last, so the two ids must stay
    // neighbours.
    if (GetDlgItem(m_window, radio) && IsDlgButtonChecked(m_window, radio) != BST_CHECKED)
        CheckRadioButton(m_window, kSourceFolderRadio, kSpecificFolderRadio, radio);
}

void DestinationLogic::OnFolderChanged(const std::wstring& folder) {
    // The edit gets a display form of the folder; code that needs the path asks the component, as
    // OpenFolder does.
    if (m_window) SetDlgItemTextW(m_window, kFolderEdit, GetLocalizedFolderName(folder).c_str());
}

void DestinationLogic::OnIfExistChanged(int action) {
    HWND combo = m_window ? GetDlgItem(m_window, kIfExistCombo) : nullptr;
    if (!combo) return;
    const DestinationIfExist shown = ToIfExist(action);
    const LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // Rows are matched by their item data, not by position, so the search holds whatever order the
    // combo box keeps. When no row matches, the selection stays and only the description changes.
    for (auto i = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0)) - 1; i >= 0; --i) {
        if (SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) != shown) continue;
        // Selecting by message raises no CBN_SELCHANGE, so this does not write the rule back to
        // the component.
        if (selected != i) SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        break;
    }
    auto language = ComponentAccessor<IZoMultiLanguage>(registry_).Get();
    SetDlgItemTextW(m_window, kIfExistDescription, IfExistDescription(*language, shown).c_str());
}

void DestinationLogic::FillIfExistCombo() {
    HWND combo = GetDlgItem(m_window, kIfExistCombo);
    if (!combo) return;
    auto language = ComponentAccessor<IZoMultiLanguage>(registry_).Get();
    for (DestinationIfExist rule : kComboOrder) {
        const std::wstring name = IfExistName(*language, rule);
        const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0,
                                        reinterpret_cast<LPARAM>(name.c_str()));
        // CB_ADDSTRING answers with the new row's index, or a negative value on failure. The rule
        // is stored at that index because a sorting combo box may place the name anywhere.
        if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), rule);
    }
    // Needs the rows and their data in place in order to select the stored rule.
    OnIfExistChanged(Destination()->GetIfExist());
}

bool DestinationLogic::OnWindowChanged(HWND) {
    if (!m_window) return true;
    FillIfExistCombo();
    auto destination = Destination();
    OnFolderChanged(destination->GetFolder());
    OnFolderTypeChanged(destination->GetFolderType());
    return true;
}

BOOL DestinationLogic::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM,
                                            LRESULT& lResult, DWORD dwMsgMapID) {
    if (dwMsgMapID != 0 || uMsg != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    case IDOK:
        // Enter: a change is stored when it is made, there is nothing to confirm.
        break;
    case kIfExistCombo: {
        // Other notifications, such as the list dropping down, go on to the default handling.
        if (code != CBN_SELCHANGE) return FALSE;
        const LRESULT selected = SendDlgItemMessageW(m_window, kIfExistCombo, CB_GETCURSEL, 0, 0);
        if (selected == CB_ERR) return FALSE;
        // The description text is not touched here: OnIfExistChanged sets it when the component
        // signals.
        Destination()->SetIfExist(static_cast<unsigned>(SendDlgItemMessageW(
            m_window, kIfExistCombo, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0)));
        break;
    }
    case kSourceFolderRadio: Destination()->SetFolderType(DestinationSourceFolder); break;
    case kSpecificFolderRadio: Destination()->SetFolderType(DestinationSpecificFolder); break;
    case kBrowseCommand: BrowseForFolder(); break;
    case kOpenCommand: OpenFolder(); break;
    // Unknown ids stay unhandled, while the cases that break out answer TRUE with result 0.
    default: return FALSE;
    }
    lResult = 0;
    return TRUE;
}

void DestinationLogic::BrowseForFolder() {
    auto language = ComponentAccessor<IZoMultiLanguage>(registry_).Get();
    const std::wstring title = LoadText(*language, kBrowseTitleId, L"Please select directory");
    const std::wstring chosen = ChooseFolder(GetActiveWindow(), title, Destination()->GetFolder());
    // An empty answer, as after a cancelled dialog, keeps the stored folder.
    if (!chosen.empty()) Destination()->SetFolder(chosen);
}

void DestinationLogic::OpenFolder() {
    // The chosen folder, whichever kind of destination is selected.
    const std::wstring folder = Destination()->GetFolder();
    if (!folder.empty()) OpenWithDesktop(folder);
}
