#pragma once
// The program's log, shown in the log window: what fails where the user would otherwise see
// nothing (a track that does not play, a program or folder that does not open) is written here
// with the file or address it is about. Lines written while nobody receives them go to stderr.

#include <functional>
#include <string>

// Any thread; the receiver is called on the writing thread.
void WriteProgramLog(const std::wstring& line);

// The one receiver of the lines, or an empty function to have none. Returns only once no call of
// the previous receiver runs any more. Main thread.
using ProgramLogReceiver = std::function<void(const std::wstring& line)>;
void SetProgramLogReceiver(ProgramLogReceiver receiver);
