#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

// The widest text of each column among many, found with few measurements in the list's font: a
// text is first estimated from the widths of its characters (each character measured once, then
// remembered), and only the texts whose estimate comes near the column's widest estimate are
// measured whole, one for each estimate. The nearness allows for kerning and shaping, by which a
// text's width differs a little from the sum of its characters'. Main thread.
class WidestColumnTexts {
public:
    // A text's width in pixels.
    using Measure = std::function<int(const std::wstring& text)>;

    explicit WidestColumnTexts(Measure measure) : measure_(std::move(measure)) {}

    // Notes a cell's text; an empty one is passed over.
    void Note(std::size_t column, const std::wstring& text);
    // For each column, the width of the widest text noted since the last call (0 for none); the
    // texts are forgotten.
    std::vector<int> Take();
    // Forgets the texts and the characters' widths, for new columns or another font.
    void Reset();

private:
    int CharacterWidth(wchar_t c);

    // The texts near a column's widest estimate, the first text of each estimate.
    struct Column {
        int widestEstimate = 0;
        std::map<int, std::wstring> near;
    };

    Measure measure_;
    std::vector<Column> columns_;
    std::vector<int> commonWidths_;  // characters below kCommonCharacters; -1 until measured
    std::unordered_map<wchar_t, int> otherWidths_;
};
