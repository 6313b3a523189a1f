// Message boxes, file and folder choosers and the clipboard over Qt.

#include "platform/display/win_shell_ui.h"

#include "platform/display/qt_modal_loop.h"
#include "platform/display/qt_view.h"
#include "platform/display/win_ctrl.h"
#include "platform/ui_script.h"
#include "platform/wide_path.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>

#include <filesystem>
#include <optional>
#include <vector>

namespace {

// The answer of a box that goes away without a clicked button; MessageBoxW starts from it.
int CancelAnswer(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    default: return IDOK;
    }
}

QString FilterText(const std::vector<std::pair<std::wstring, std::wstring>>& filters) {
    QStringList filterList;
    for (auto& [name, patterns] : filters)
        filterList << QStringLiteral("%1 (%2)").arg(
            QString::fromStdWString(name), QString::fromStdWString(patterns).replace(';', ' '));
    return filterList.join(QStringLiteral(";;"));
}

// Goes up to the root window, so a dialog asked for by a control belongs to the top-level widget
// around it.
QWidget* OwnerWidget(HWND owner) { return qtview::WidgetOf(GetAncestor(owner, GA_ROOT)); }

// The chooser that is open, while it is.
QPointer<QFileDialog> g_openChooser;

// The message boxes that are open, innermost last.
std::vector<QPointer<QMessageBox>> g_openBoxes;

// Lists a box for the lifetime of the MessageBoxW call that shows it. Nested calls end in reverse
// order, so the last entry is the one to remove; copying is barred because a copy would remove a
// second one.
class OpenQuestion {
public:
    explicit OpenQuestion(QMessageBox* box) { g_openBoxes.emplace_back(box); }
    ~OpenQuestion() { g_openBoxes.pop_back(); }
    OpenQuestion(const OpenQuestion&) = delete;
    OpenQuestion& operator=(const OpenQuestion&) = delete;
};

// Shows a dialog made with new, application-modal, until it is answered. The thread's messages
// keep flowing meanwhile, so the dialog may go with its owner: the caller reads it through a
// QPointer and frees it.
void RunModal(QDialog* dialog) {
    // The dialog can be deleted while the loop runs, so it is touched afterwards only through this
    // pointer.
    QPointer<QDialog> alive = dialog;
    QtModalLoop loop;
    // Either an answer or the dialog's destruction ends the loop. Without the second connection, a
    // dialog deleted along with its owner would leave the loop waiting for an answer that cannot
    // come.
    const QMetaObject::Connection answered = QObject::connect(dialog, &QDialog::finished,
                                                              [&loop] { loop.Done(); });
    const QMetaObject::Connection gone = QObject::connect(dialog, &QObject::destroyed,
                                                          [&loop] { loop.Done(); });
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    // A loop that ends with false while the dialog still exists counts as a cancel.
    if (!loop.Run() && alive) alive->reject();
    // Both handlers refer to the local loop. The caller deletes the dialog after this returns, and
    // its destroyed signal would otherwise call into a loop that no longer exists.
    QObject::disconnect(answered);
    QObject::disconnect(gone);
}

// Runs the chooser; false when the user cancelled it or it went with its owner.
bool RunChooser(const QPointer<QFileDialog>& dialog) {
    // Set just for the run, so that ActivateOpenChooser and CloseOpenQuestions can reach the
    // chooser from code that runs inside the modal loop.
    g_openChooser = dialog;
    RunModal(dialog);
    g_openChooser = nullptr;
    return dialog && dialog->result() == QDialog::Accepted;
}

// The chooser's paths once it was accepted; the chooser is freed.
std::vector<std::wstring> TakeChosen(const QPointer<QFileDialog>& dialog) {
    // The result stays empty on cancel. The delete covers both outcomes and does nothing when the
    // chooser has already gone with its owner.
    std::vector<std::wstring> out;
    if (RunChooser(dialog))
        for (const QString& f : dialog->selectedFiles()) out.push_back(f.toStdWString());
    delete dialog.data();
    return out;
}

}  // namespace

// Logs the question, then looks for a scripted answer. A number is returned as the button id, so
// "6" means IDYES, while "user" shows the real box even in a scripted run. With no answer in a
// scripted run, or no display, the result is 0, which is no button's id.
int MessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
    std::wstring body = text ? text : L"";
    uiscript::LogQuestion("messagebox", body);
    const std::optional<std::wstring> answer = uiscript::TakeAnswer("messagebox");
    const bool toUser = answer && *answer == L"user";
    if (answer && !toUser) return static_cast<int>(std::wcstol(answer->c_str(), nullptr, 10));
    if ((uiscript::Scripted() && !toUser) || !qtview::Active()) return 0;
    QPointer<QMessageBox> box = new QMessageBox(OwnerWidget(owner));
    const OpenQuestion open(box);
    // Keeps the window type and replaces the other flags, so the box has a title and a close
    // button but no minimise or maximise buttons.
    box->setWindowFlags((box->windowFlags() & Qt::WindowType_Mask) |
                        qtview::TitleBarHints(WS_POPUP | WS_CAPTION | WS_SYSMENU));
    box->setWindowTitle(QString::fromWCharArray(caption ? caption : L"Error"));
    box->setText(QString::fromStdWString(body));
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR: box->setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box->setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box->setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box->setIcon(QMessageBox::Information); break;
    default: break;
    }
    // Ties each Qt button to the id the caller expects. Qt arranges the buttons by the desktop's
    // habits, so the click is matched by button and not by place.
    struct Choice {
        QMessageBox::StandardButton button;
        int id;
    };
    std::vector<Choice> choices;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_YESNOCANCEL:
        choices = {
            {QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO: choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    default: choices = {{QMessageBox::Ok, IDOK}}; break;
    }
    QMessageBox::StandardButtons buttons;
    for (auto& c : choices) buttons |= c.button;
    box->setStandardButtons(buttons);
    RunModal(box);
    // Stays the result when the box went with its owner or was closed with no button counted as
    // clicked.
    int chosen = CancelAnswer(type);
    if (box) {
        auto* clicked = box->clickedButton();
        for (auto& c : choices)
            if (clicked && clicked == box->button(c.button)) chosen = c.id;
        delete box.data();
    }
    return chosen;
}

// Returns the chosen paths, or an empty list on cancel. Without a dialog, answers are taken until
// one is empty or none is left: "a", "b" and an empty one give two paths when multiple is set, and
// just "a" when it is not.
std::vector<std::wstring> ChooseOpenFiles(
    HWND owner, const std::wstring& title, const std::wstring& folder,
    const std::vector<std::pair<std::wstring, std::wstring>>& filters, bool multiple) {
    uiscript::LogQuestion("file", title);
    std::vector<std::wstring> out;
    if (uiscript::Scripted() || !qtview::Active()) {
        while (auto answer = uiscript::TakeAnswer("file")) {
            if (answer->empty()) break;
            out.push_back(*answer);
            if (!multiple) break;
        }
        return out;
    }
    QPointer<QFileDialog> dialog = new QFileDialog(
        OwnerWidget(owner), QString::fromStdWString(title), QString::fromStdWString(folder),
        FilterText(filters));
    dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    return TakeChosen(dialog);
}

// Returns an empty string when the user cancels, and likewise when there is neither a dialog nor a
// scripted answer.
std::wstring ChooseFolder(HWND owner, const std::wstring& title, const std::wstring& folder) {
    uiscript::LogQuestion("folder", title);
    if (uiscript::Scripted() || !qtview::Active())
        return uiscript::TakeAnswer("folder").value_or(L"");
    QPointer<QFileDialog> dialog = new QFileDialog(
        OwnerWidget(owner), QString::fromStdWString(title), QString::fromStdWString(folder));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    const std::vector<std::wstring> chosen = TakeChosen(dialog);
    return chosen.empty() ? std::wstring() : chosen.front();
}

// Returns the path to write to, or an empty string on cancel. The path passed in is where the
// chooser starts, and it stands in for an empty title in the log.
std::wstring ChooseSaveFile(HWND owner, const std::wstring& title, const std::wstring& path,
                            const std::vector<std::pair<std::wstring, std::wstring>>& filters,
                            const std::wstring& defaultExtension) {
    uiscript::LogQuestion("save", title.empty() ? path : title);
    if (uiscript::Scripted() || !qtview::Active()) {
        std::filesystem::path chosen = PathFromWide(uiscript::TakeAnswer("save").value_or(L""));
        if (chosen.empty()) return {};
        // With the default extension txt, "report" becomes "report.txt" while "report.v2" stays as
        // it is. This comes before the check for an existing file, so that the check sees the
        // final name.
        if (!chosen.has_extension() && !defaultExtension.empty())
            chosen += PathFromWide(L"." + defaultExtension);
        // The overload with an error code does not throw; a path that cannot be examined counts as
        // not existing and is returned.
        std::error_code error;
        if (std::filesystem::exists(chosen, error)) {
            // The same question the interactive chooser asks; unanswered, the file is kept.
            const std::wstring question = WideFromPath(chosen.filename()) +
                                          L" already exists.\nDo you want to replace it?";
            // In a scripted run this takes the next "messagebox" answer, so a script that
            // overwrites a file needs one there as well as the "save" answer.
            if (MessageBoxW(owner, question.c_str(), title.empty() ? L"Save As" : title.c_str(),
                            MB_YESNO | MB_ICONWARNING) != IDYES)
                return {};
        }
        return WideFromPath(chosen);
    }
    QPointer<QFileDialog> dialog = new QFileDialog(
        OwnerWidget(owner), QString::fromStdWString(title), QString::fromStdWString(path),
        FilterText(filters));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile admits a name that does not exist yet, which the modes for opening refuse.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(QString::fromStdWString(defaultExtension));
    const std::vector<std::wstring> chosen = TakeChosen(dialog);
    return chosen.empty() ? std::wstring() : chosen.front();
}

// Brings the chooser that is already open to the front and asks the desktop to draw attention to
// it. False tells the caller that none is open.
bool ActivateOpenChooser() {
    QFileDialog* chooser = g_openChooser.data();
    if (!chooser) return false;
    chooser->raise();
    chooser->activateWindow();
    QApplication::alert(chooser);
    return true;
}

// Rejecting a dialog emits finished, which ends its loop in RunModal; the waiting calls then
// return by their usual way and free their dialogs themselves.
void CloseOpenQuestions() {
    // Closed as by their close buttons: each box answers its cancel answer, a chooser cancels.
    for (const QPointer<QMessageBox>& box : g_openBoxes)
        if (box) box->reject();
    if (QFileDialog* chooser = g_openChooser.data()) chooser->reject();
}

BOOL SetClipboardText(const std::wstring& text) {
    if (!qtview::Active()) return FALSE;
    QGuiApplication::clipboard()->setText(QString::fromStdWString(text));
    return TRUE;
}

// An empty result can mean no display, an empty clipboard or content that has no text form.
std::wstring GetClipboardText() {
    if (!qtview::Active()) return {};
    return QGuiApplication::clipboard()->text().toStdWString();
}
