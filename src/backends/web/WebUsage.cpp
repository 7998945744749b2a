// The page's text for --help: the page alone gives its command line, and
// its help page (help.html) tells the keys, the mouse and the tools.
#include "editor/Usage.h"

const char UsageText[] =
    "Usage: vurnmap [--new] [FILE|FOLDER]\n"
    "The page's help tells the keys, the mouse and the tools.\n";
