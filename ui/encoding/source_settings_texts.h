#pragma once
// The texts of the source list's settings rows: each row's name and the value it shows for the
// current destination, existing-files rule, file-name pattern and preset, in the current language.
// Main thread.

#include "playlist/i_zo_encoding_destination.h"

#include <string>

class IZoQueryInterface;

class SourceSettingsTexts {
public:
    // The rows in their order; the row's item data is its number plus 1.
    enum Row { Destination = 0, ExistingFiles = 1, FilenameTemplate = 2, Format = 3, RowCount = 4 };

    explicit SourceSettingsTexts(IZoQueryInterface* registry) : registry_(registry) {}

    std::wstring RowName(Row row) const;
    // "Source track folder" beside each source, else the chosen folder's display name.
    std::wstring DestinationValue() const;
    // A value outside the four rules reads as the default rule.
    std::wstring IfExistValue(int value) const;
    std::wstring PatternValue() const;
    // The current preset's display name, marked when it differs from the catalogue preset.
    std::wstring FormatValue() const;

private:
    std::wstring Text(unsigned id, const wchar_t* english) const;

    IZoQueryInterface* registry_;
};
