#pragma once

#include <cstddef>
#include <ctime>
#include <deque>
#include <string>

// The log window's lines, oldest first, at most kMaxLines; the window shows each line followed by
// "\r\n". Lives longer than the window, so lines that come while it does not exist appear when it
// is made. Main thread only.
class LogLineStore {
public:
    static constexpr std::size_t kMaxLines = 500;

    // What adding a line took away at the top of the text.
    struct Removal {
        std::size_t removedChars = 0;  // the dropped line with its "\r\n"
        int firstLineShift = 0;        // -1 when a line was dropped
    };

    // Where the edit control's selection and view were before a line was added.
    struct View {
        std::size_t selectionStart = 0;
        std::size_t selectionEnd = 0;
        int firstVisibleLine = 0;
    };

    // Where they go after it: either the caret at the new end with the last line in view, or the
    // old selection and view moved up by what was removed.
    struct Placement {
        bool followEnd = false;
        std::size_t selectionStart = 0;
        std::size_t selectionEnd = 0;
        int firstVisibleLine = 0;
    };

    // "time. message" for the start of a track, "time.     message" for any other line; time is
    // the local time of day in the C runtime's "%X" form.
    static std::wstring FormatLine(const std::tm& localTime, const std::wstring& message,
                                   bool trackStart);

    Removal Add(std::wstring line);
    void Clear() { lines_.clear(); }
    std::size_t Count() const { return lines_.size(); }
    // Every line followed by "\r\n".
    std::wstring Text() const;

    // A caret at the very end of the old text keeps following the newest line, also once the store
    // is full and each new line pushes the oldest out; any other selection stays on its text.
    static Placement PlaceAfterAdd(const View& before, std::size_t oldTextLength,
                                   const Removal& removal);

private:
    std::deque<std::wstring> lines_;
};
