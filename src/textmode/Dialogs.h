// The text-mode dialogs for saving the map and opening another one. Each
// leaves graphics mode, talks on the text console, does its file work and
// enters graphics mode again; the key loop then redraws the whole screen
// with DrawScreen (the map view sits above the text screens).
#pragma once

void SaveDialog();
void OpenDialog();
