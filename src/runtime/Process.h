// What every program needs of its process: standard output written through
// the operating system, its end with an exit code, and the work that must be
// done however it ends. Each backend of the platform implements
// WriteStandardOutput, WriteStandardError and EndProgram: the window, the
// headless twin, and the plain process that the command-line tools link.
#pragma once
#include <cstddef>
#include <string_view>

void WriteStandardOutput(const char* bytes, std::size_t size);
// Standard error, for the lines a person reads beside the messages on
// standard output. Safe to call from a signal handler.
void WriteStandardError(const char* bytes, std::size_t size);

// Where the user looks when standard output is seen by no one (the window's
// text screen, started from the desktop): shows a stop's message and its
// cause line there and waits for a key or the close button. Elsewhere it
// does nothing.
void ShowStopOnScreen(std::string_view message, std::string_view cause);

// Whether ShowStopOnScreen shows anything: the window or the twin started
// from the desktop.
bool StopsShowOnScreen();

// A line an end hook says on standard error (where the edits went), also
// kept for the screen of the stop that runs the hooks (EndLines). Safe in a
// signal handler.
void WriteEndLine(const char* text, std::size_t size);
std::string_view EndLines();

// Runs the end hooks, then ends the program with the exit code.
[[noreturn]] void EndProgram(int exitCode);

// The one list of what must be done when the program ends, by any path: a
// quit, an error stop, a break or a signal. A hook is a plain procedure,
// registered once; hooks run in the order they were added, each at most
// once per end, and must be safe to run from a signal handler. Every signal
// waits while they run, and a hook is done only once it has returned.
using EndHook = void (*)();
void AtProgramEnd(EndHook hook);
void RunEndHooks();
void ResetEndHooks();  // forgets every hook (the tests run many programs)
void ResetEndLines();  // nothing said
// Holds back every signal that can be held until the matching
// ReleaseSignals (pairs may nest), so that what runs between is never cut
// short by one. The system's part (os/<system>/Signals.cpp). Signal-safe.
void HoldSignals();
void ReleaseSignals();

// Work that puts what the program holds where it outlasts an end that runs
// no hook (a closed browser tab): a backend whose process can vanish so
// runs these now and then while the program waits. Registered once, like
// the end hooks.
void AtKeepPoint(EndHook hook);
void RunKeepHooks();
