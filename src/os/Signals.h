// The process as both backends set it up at start: its standard descriptors
// and the signals that end it, or must not.
#pragma once

// Makes descriptors 0, 1 and 2 open (on /dev/null where they are not), so
// that no file the program opens is ever taken for one of them. Ignores
// SIGPIPE and SIGXFSZ: a write then fails with an error that the program
// reports. SIGINT becomes a break (BreakPending). Every other signal whose
// default action ends the process (SIGTERM, SIGHUP, SIGQUIT, SIGUSR1,
// SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR, SIGIO, SIGSTKFLT,
// the faults SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT, and
// the real-time signals) runs the end hooks and then ends the program by the
// same signal. One ignored at start (nohup, a background job) or handled by
// a library stays so, SIGTERM excepted; a fault handler found at start (a
// sanitizer's) gets its signal after the hooks. Run first in OpenPlatform.
void SetUpProcess();
