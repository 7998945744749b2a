// The text-mode dialogs for saving the map and opening another one.
#pragma once

void SaveDialog();
void OpenDialog();
