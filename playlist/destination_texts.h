#pragma once
// The texts of the existing-files rules in the current language: the rule's name ("Skip") and
// the sentence that describes it. A value outside the rules is named as the default rule.

#include "app/i_zo_multi_language.h"
#include "playlist/i_zo_encoding_destination.h"

#include <string>

std::wstring IfExistName(IZoMultiLanguage& language, int action);
std::wstring IfExistDescription(IZoMultiLanguage& language, int action);
