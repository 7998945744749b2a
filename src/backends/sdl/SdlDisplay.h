// The window's hold on its display. A display that goes away (the X server
// killed or shut down at logout, another client killing the window's
// connection) or refuses a request (the window destroyed by another client)
// ends the program after its end hooks: one line on standard error, then
// exit code 1, as without a display at start.
#pragma once

constexpr int LostDisplayExit = 1;

// Takes over Xlib's fatal error handlers when the window is on X11; run once
// the window is open.
void WatchDisplay();
