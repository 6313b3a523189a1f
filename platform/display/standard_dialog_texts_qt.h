#pragma once
// The texts of the framework's own dialogs (the file and folder choosers, the buttons of message
// boxes) in the system's language, as the system's dialogs speak it whatever language the program
// was given. Main thread, once the application exists.

class QApplication;

namespace qtview {

void InstallStandardDialogTexts(QApplication& app);

}  // namespace qtview
