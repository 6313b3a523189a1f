#pragma once
// Internal to the Qt backend: the window classes of the controls and of dialogs.

void RegisterWindowClasses();
void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterComboBoxClass();
void RegisterListViewClass();
void RegisterListBoxClass();
void RegisterProgressClass();
void RegisterTrackbarClass();
void RegisterLinkClass();
void RegisterTabClass();
void RegisterToolbarClass();
void RegisterTooltipClass();
void RegisterRebarClass();
void RegisterScrollBarClass();
void RegisterDialogClass();
