// The system calls of the file steps (reading, saving, the safe writer)
// are each made through a thin wrapper that counts it (os/<system>/
// FileCalls.h), so that a test can make the Nth of them fail with an error
// number of its choice and see that every failure is stopped on and
// undone. Off unless a test asks; a counter and a comparison per call.
#pragma once

// From now on, the nth counted call (1 the next one) fails with `err`
// (an errno value); 0 turns the failure off. Counting restarts at each call.
void FailFileCallAt(long n, int err);
// As on a file system without unnamed files (O_TMPFILE): the new file of
// the safe writer then has a name from the start.
void FileCallsWithoutUnnamedFiles(bool without);
// Counted calls made since the last FailFileCallAt (or the reset).
long FileCallsMade();
void ResetFileCalls();
