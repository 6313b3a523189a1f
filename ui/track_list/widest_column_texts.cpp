#include "ui/track_list/widest_column_texts.h"

#include <algorithm>

namespace {

// Latin, Greek, Cyrillic and the other alphabets of the first pages: a table, not a lookup.
constexpr std::size_t kCommonCharacters = 0x800;

// How far below the widest estimate a text may lie and still be measured: kerning and shaping make
// a text a few pixels narrower or wider than its characters, which an eighth of it (8 pixels at
// least) leaves room for.
int Nearness(int widestEstimate) { return std::max(8, widestEstimate / 8); }

}  // namespace

void WidestColumnTexts::Note(std::size_t column, const std::wstring& text) {
    if (text.empty()) return;
    if (column >= columns_.size()) columns_.resize(column + 1);
    int estimate = 0;
    for (wchar_t c : text) estimate += CharacterWidth(c);
    Column& noted = columns_[column];
    if (estimate < noted.widestEstimate - Nearness(noted.widestEstimate)) return;
    noted.near.emplace(estimate, text);
    if (estimate <= noted.widestEstimate) return;
    noted.widestEstimate = estimate;
    noted.near.erase(noted.near.begin(), noted.near.lower_bound(estimate - Nearness(estimate)));
}

std::vector<int> WidestColumnTexts::Take() {
    std::vector<int> widest(columns_.size(), 0);
    for (std::size_t column = 0; column < columns_.size(); ++column) {
        for (const auto& [estimate, text] : columns_[column].near)
            widest[column] = std::max(widest[column], measure_(text));
    }
    columns_.clear();
    return widest;
}

void WidestColumnTexts::Reset() {
    columns_.clear();
    commonWidths_.clear();
    otherWidths_.clear();
}

int WidestColumnTexts::CharacterWidth(wchar_t c) {
    const auto code = static_cast<std::size_t>(c);
    if (code < kCommonCharacters) {
        if (commonWidths_.empty()) commonWidths_.assign(kCommonCharacters, -1);
        int& width = commonWidths_[code];
        if (width < 0) width = measure_(std::wstring(1, c));
        return width;
    }
    auto it = otherWidths_.find(c);
    if (it == otherWidths_.end()) it = otherWidths_.emplace(c, measure_(std::wstring(1, c))).first;
    return it->second;
}
