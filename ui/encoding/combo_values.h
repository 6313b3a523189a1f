#pragma once

#include "platform/win_types.h"

// The settings panel's combo boxes hold one integer value per item as item data. These read and
// show a field's value through a combo; an editable combo also takes a typed number. Every search
// runs from the last item to the first. Main thread only.
class ComboValues {
public:
    // Selects the item holding value. When none does and the combo is editable, its text becomes
    // the value as an unsigned decimal number.
    static void SelectByData(HWND combo, unsigned int value);
    // Editable: the data of the item whose text equals the typed text exactly, else the text read
    // as a whole unsigned decimal number. Drop-down list: the selected item's data. False, field
    // unchanged, when neither gives a value.
    static bool ReadValue(HWND combo, int& field);
    static bool IsEditable(HWND combo);
};
