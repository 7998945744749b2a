// The text that --help prints. The desktop program links the whole one
// (Usage.cpp); the page, whose command line only the page itself gives,
// links a short one of its own.
#pragma once

extern const char UsageText[];
