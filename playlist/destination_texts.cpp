/*
 * Finds the texts of an existing-files rule by using its number as the row of one table, so both
 * functions share the same mapping and differ only in the id and text they load.
 */
#include "playlist/destination_texts.h"

#include "app/language_text.h"

namespace {

struct RuleTexts {
    UINT nameId;
    const wchar_t* name;
    UINT descriptionId;
    const wchar_t* description;
};

// By DestinationIfExist.
constexpr RuleTexts kRules[] = {
    {11411, L"Overwrite", 11418, L"Overwrite file without encoding interruption"},
    {11412, L"Skip", 11419, L"Skip file without encoding interruption"},
    {11413, L"Ask", 11420, L"Pause encoding and show overwrite prompt"},
    {11414, L"Add number", 11421,
     L"Add number to end of the file name e.g. 'mysong.mp3' will be renamed to 'mysong (1).mp3'"},
};

}  // namespace

std::wstring IfExistName(IZoMultiLanguage& language, int action) {
    // ToIfExist has to come first: its result indexes the four rows with no further check.
    const RuleTexts& rule = kRules[ToIfExist(action)];
    return LoadText(language, rule.nameId, rule.name);
}

std::wstring IfExistDescription(IZoMultiLanguage& language, int action) {
    const RuleTexts& rule = kRules[ToIfExist(action)];
    return LoadText(language, rule.descriptionId, rule.description);
}
