#include "app/open_with_desktop.h"

#include "app/component_accessor.h"
#include "app/i_zo_multi_language.h"
#include "app/language_format.h"
#include "app/language_text.h"
#include "app/path_utils.h"
#include "platform/program_log.h"
#include "platform/win_process.h"

#include <array>

namespace {

struct LogText {
    UINT id;
    const wchar_t* english;
};

constexpr LogText kCannotOpen{11701, L"Cannot open %s: %s"};
constexpr LogText kNeitherPathNorAddress{11702, L"it is neither an absolute path nor an address"};
constexpr LogText kNoOpener{11703,
                            L"the desktop's opener (xdg-open, package xdg-utils) is not installed"};
constexpr LogText kOpenerNotStarted{11704, L"the desktop's opener %s could not be started"};
// The opener's documented exit codes 1 to 4, then any other.
constexpr std::array<LogText, 4> kOpenerExitCodes{{
    {11705, L"the desktop's opener refused it"},
    {11706, L"it does not exist"},
    {11707, L"the desktop has no program that opens it"},
    {11708, L"the program the desktop chose could not open it"},
}};
constexpr LogText kOpenerEnded{11709, L"the desktop's opener ended with code %d"};

// The text as the language in use words it, English where it has none.
std::wstring Load(const LogText& text, const std::vector<LanguageFormatArg>& args = {}) {
    return FormatTextArgs(*GetComponent<IZoMultiLanguage>(), text.id, text.english, args);
}

std::wstring Fill(const std::wstring& format, const std::vector<LanguageFormatArg>& args) {
    std::wstring out;
    return FormatLanguageText(format, args, out) ? out : format;
}

bool IsAddress(const std::wstring& target) {
    return target.find(L"://") != std::wstring::npos || target.rfind(L"mailto:", 0) == 0;
}

void LogFailure(const std::wstring& target, const std::wstring& reason) {
    WriteProgramLog(
        Load(kCannotOpen, {MakeLanguageFormatArg(target), MakeLanguageFormatArg(reason)}));
}

// The lines of a failure the opener reports once it has ended, on the thread that reaps it: worded
// beforehand, since the language belongs to the window thread.
class OpenerFailureLines {
public:
    explicit OpenerFailureLines(const std::wstring& target)
        : target_(target), line_(Load(kCannotOpen)), ended_(Load(kOpenerEnded)) {
        for (std::size_t i = 0; i < kOpenerExitCodes.size(); ++i)
            reasons_[i] = Load(kOpenerExitCodes[i]);
    }

    std::wstring Line(unsigned long exitCode) const {
        const std::wstring reason = exitCode >= 1 && exitCode <= reasons_.size()
                                        ? reasons_[exitCode - 1]
                                        : Fill(ended_, {MakeLanguageFormatArg(exitCode)});
        return Fill(line_, {MakeLanguageFormatArg(target_), MakeLanguageFormatArg(reason)});
    }

private:
    std::wstring target_;
    std::wstring line_;
    std::wstring ended_;
    std::array<std::wstring, kOpenerExitCodes.size()> reasons_;
};

}  // namespace

bool OpenWithDesktop(const std::wstring& target) {
    // Neither a relative path nor anything starting with "-" may reach the opener: it would read
    // the one against its own folder and the other as an option.
    if (target.empty() || (!IsAddress(target) && !IsAbsolutePath(target)) ||
        target.front() == L'-') {
        LogFailure(target, Load(kNeitherPathNorAddress));
        return false;
    }
    const std::wstring opener = FindDesktopOpener();
    if (opener.empty()) {
        LogFailure(target, Load(kNoOpener));
        return false;
    }
    const bool started = StartWatchedProcess(opener, {target},
                                             [lines = OpenerFailureLines(target)](DWORD exitCode) {
                                                 if (exitCode != 0)
                                                     WriteProgramLog(lines.Line(exitCode));
                                             });
    if (!started) LogFailure(target, Load(kOpenerNotStarted, {MakeLanguageFormatArg(opener)}));
    return started;
}
