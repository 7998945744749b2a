// What each program's --version says under its name and version: the
// copyright, whose years are set once beside the version in CMakeLists.txt,
// and the licence.
#pragma once

constexpr char VersionNotice[] = "Copyright (c) " VURN_COPYRIGHT_YEARS
                                 " The VURN map maker authors\n"
                                 "Free software under the MIT licence; there is no warranty.";
