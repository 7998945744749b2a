// The system's failures of the file steps as the program's error numbers:
// 2 file not found, 3 path not found, 4 too many open files, 5 access
// denied, 101 disk full, 150 write-protected, 152 drive not ready, 162
// everything else.
#pragma once

// The number for a system error `err`; `path`, when given, tells a missing
// file (2) from a missing folder (3).
int FileErrorNumber(int err, const char* path);

// The one place a file step's failure is written: IoError, and the file and
// reason for the stop's line on standard error. `number`, when not 0, is
// the error number to give instead of the one `err` maps to, and `cause`,
// when given, the reason in words instead of the system's.
void FailFileStep(int err, const char* subject, const char* path, int number = 0,
                  const char* cause = nullptr);
