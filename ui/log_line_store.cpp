/*
 * Formats stamped lines, keeps a bounded queue of them and works out where the selection and view
 * belong after an addition. Add reports what left at the top, and PlaceAfterAdd applies that
 * report to positions read beforehand.
 */
#include "ui/log_line_store.h"

#include <algorithm>
#include <cwchar>

std::wstring LogLineStore::FormatLine(const std::tm& localTime, const std::wstring& message,
                                      bool trackStart) {
    wchar_t stamp[64];
    std::size_t length = std::wcsftime(stamp, 64, L"%X", &localTime);
    std::wstring line(stamp, length);
    line += trackStart ? L". " : L".     ";
    line += message;
    return line;
}

LogLineStore::Removal LogLineStore::Add(std::wstring line) {
    lines_.push_back(std::move(line));
    Removal removal;
    if (lines_.size() > kMaxLines) {
        // Measured before pop_front destroys the line: 10 characters count as 12 with the line
        // break.
        removal.removedChars = lines_.front().size() + 2;
        removal.firstLineShift = -1;
        lines_.pop_front();
    }
    return removal;
}

std::wstring LogLineStore::Text() const {
    std::wstring text;
    for (const std::wstring& line : lines_) {
        text += line;
        text += L"\r\n";
    }
    return text;
}

LogLineStore::Placement LogLineStore::PlaceAfterAdd(const View& before, std::size_t oldTextLength,
                                                    const Removal& removal) {
    Placement placement;
    if (before.selectionStart == oldTextLength && before.selectionEnd == oldTextLength) {
        placement.followEnd = true;
        return placement;
    }
    // Offsets inside the removed text go to 0, as the unsigned subtraction would wrap. With 12
    // characters removed, 30 becomes 18 and 5 becomes 0.
    auto shift = [&](std::size_t offset) {
        return offset > removal.removedChars ? offset - removal.removedChars : 0;
    };
    placement.selectionStart = shift(before.selectionStart);
    placement.selectionEnd = shift(before.selectionEnd);
    placement.firstVisibleLine = std::max(before.firstVisibleLine + removal.firstLineShift, 0);
    return placement;
}
