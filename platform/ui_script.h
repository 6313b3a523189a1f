#pragma once
// Answers for the calls that would wait for a user (message boxes, file and folder choosers, pop-up
// menus, modal dialogs), for tests and for runs without a user. Answers are taken in order per
// kind. They come from PushAnswer or from the file that the environment variable
// REELSMITH_UI_SCRIPT names, one answer a line: "<kind> <value>", kinds "messagebox" (a button id;
// "user" puts that question to the user as without a script), "popup" (a command id, 0 for none),
// "file", "save" and "folder" (a path, empty for cancel), "dialog" (a result that ends the next
// modal dialog as soon as it is shown), "command" (a command id, given to the window that holds the
// program's controls as soon as the command is enabled). Each question is appended to the file that
// REELSMITH_UI_LOG names, if any, as "<kind>: <text>", and so is each top-level window as it is
// shown ("shown: <title>"). UI thread only.

#include <optional>
#include <string>

namespace uiscript {

void PushAnswer(const std::string& kind, const std::wstring& value);
// The next answer of the kind, if a script or a pushed answer has one.
std::optional<std::wstring> TakeAnswer(const std::string& kind);
// Takes the first answer of the kind that equals value; false when there is none.
bool TakeMatching(const std::string& kind, const std::wstring& value);
// Whether answers are scripted at all: then a question without an answer is not put to a user: a
// chooser answers as cancelled, a message box answers 0.
bool Scripted();
void LogQuestion(const std::string& kind, const std::wstring& text);
// Forgets pushed answers and re-reads the script file on the next question.
void Reset();

}  // namespace uiscript
