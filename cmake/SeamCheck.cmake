# The operating system stays behind its seam: run as a script (cmake -P)
# by the build, it fails when a file of src/ outside os/<system>/ and
# backends/, or of tools/, includes a system header, or when a file outside
# src/os/ renames, links or makes a temporary file itself (the one writer
# is os/SafeWrite.h).
#   -DROOT=<source folder> -DSTAMP=<file written on success>
#   -DPENDING=<files, relative to ROOT, still to be moved behind the seam>
cmake_minimum_required(VERSION 3.20)
set(system_header
    "#[ \t]*include[ \t]*<(unistd\\.h|fcntl\\.h|sys/[^>]*|signal\\.h|dirent\\.h|pwd\\.h|poll\\.h|windows\\.h)>")
set(own_writer "(^|[^A-Za-z0-9_])(rename|renameat|renameat2|linkat|mkstemp|mkstemps|mkostemp|mkostemps|tmpfile)[ \t]*\\(|O_TMPFILE")

file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/src/*.h ${ROOT}/src/*.cpp ${ROOT}/tools/*.h
     ${ROOT}/tools/*.cpp)
list(SORT files)
set(breaches "")
foreach(file IN LISTS files)
  if(file IN_LIST PENDING)
    continue()
  endif()
  # One list element a line: the characters that CMake's lists treat
  # specially (; [ ] \) replaced by harmless ones.
  file(READ ${ROOT}/${file} text)
  string(REPLACE "\\" "/" text "${text}")
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "[" "{" text "${text}")
  string(REPLACE "]" "}" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    string(REGEX REPLACE "//.*$" "" code "${line}")
    if(NOT file MATCHES "^src/(os/[^/]+/|backends/)" AND code MATCHES "${system_header}")
      string(APPEND breaches "${file}:${number}: a system header outside src/os/<system>/: ${line}\n")
    endif()
    if(NOT file MATCHES "^src/os/" AND code MATCHES "${own_writer}")
      string(APPEND breaches "${file}:${number}: a file written outside the one writer: ${line}\n")
    endif()
  endforeach()
endforeach()
if(breaches)
  file(REMOVE ${STAMP})
  message(NOTICE "${breaches}")
  message(FATAL_ERROR "The operating system's calls belong behind src/os/ (HACKING.md).")
endif()
file(WRITE ${STAMP} "")
