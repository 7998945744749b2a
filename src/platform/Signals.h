// The process as both backends set it up at start: its standard descriptors
// and the signals that end it, or must not.
#pragma once

// Makes descriptors 0, 1 and 2 open (on /dev/null where they are not), so
// that no file the program opens is ever taken for one of them. Ignores
// SIGPIPE and SIGXFSZ: a write then fails with an error that the program
// reports. SIGINT becomes a break (BreakPending). SIGTERM and SIGHUP run the
// end hooks and then end the program by the same signal; a SIGHUP ignored at
// start (nohup) stays ignored. Run first in OpenPlatform.
void SetUpProcess();
