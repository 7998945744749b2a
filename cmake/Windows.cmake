# The Windows programs: vurnmap.exe on the system's own window
# (backends/win32/), vurnmap-lint.exe and vurnmap-render.exe on the plain
# process, all statically linked, with Unicode entry points (wmain) that
# hand the program its arguments in UTF-8. Every source sees the system's
# length of names first (os/win32/Names.h).
add_compile_options(-include ${PROJECT_SOURCE_DIR}/src/os/win32/Names.h -DUNICODE -D_UNICODE
                    -DWIN32_LEAN_AND_MEAN -DNOMINMAX -D_WIN32_WINNT=0x0A00)
include_directories(${PROJECT_SOURCE_DIR}/src/os/win32)
add_link_options(-municode)

set(VURN_SOURCE_ROOT ${PROJECT_SOURCE_DIR})
set(VURN_WITH_SDL OFF)
include(cmake/Layers.cmake)
set_property(SOURCE src/editor/LevelFolder.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             VURN_DATA_FROM_BIN="." VURN_DATADIR=".")

# The window, and the program entry that each kind of program has.
add_library(vurn_win32 OBJECT
  src/backends/win32/Win32Backend.cpp
  src/backends/win32/Win32Keys.cpp
  src/backends/win32/Win32Sound.cpp
  src/backends/win32/Win32Entry.cpp)
target_link_libraries(vurn_win32 PUBLIC vurn_os)
target_include_directories(vurn_win32 PUBLIC ${VURN_ROOT_backends})
add_library(vurn_console_entry OBJECT src/os/win32/ConsoleEntry.cpp)

set(VURN_WINDOWS_PROGRAMS vurnmap vurnmap-lint vurnmap-render)
add_executable(vurnmap WIN32 src/editor/main.cpp src/editor/Usage.cpp)
target_link_libraries(vurnmap PRIVATE vurn_editor vurn_win32 gdi32 winmm)
target_compile_definitions(vurnmap PRIVATE VURN_VERSION="${PROJECT_VERSION}"
                           VURN_COPYRIGHT_YEARS="${VURN_COPYRIGHT_YEARS}")

add_library(vurn_tool_files STATIC tools/common/ToolFiles.cpp)
target_include_directories(vurn_tool_files PUBLIC ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(vurn_tool_files PUBLIC vurn_map)
add_library(vurn_lint INTERFACE)
target_link_libraries(vurn_lint INTERFACE vurn_map vurn_tool_files)
add_executable(vurnmap-lint tools/lint/LintMain.cpp)
target_link_libraries(vurnmap-lint PRIVATE vurn_lint vurn_plain vurn_tool_files vurn_console_entry)
target_compile_definitions(vurnmap-lint PRIVATE VURN_VERSION="${PROJECT_VERSION}"
                           VURN_COPYRIGHT_YEARS="${VURN_COPYRIGHT_YEARS}")

# zlib's static library, so that no zlib1.dll is needed beside the program.
find_library(VURN_ZLIB NAMES libz.a REQUIRED)
find_path(VURN_ZLIB_INCLUDE zlib.h REQUIRED)
add_executable(vurnmap-render tools/render/RenderMain.cpp)
target_link_libraries(vurnmap-render PRIVATE vurn_editor vurn_plain vurn_tool_files
                      vurn_console_entry ${VURN_ZLIB})
target_include_directories(vurnmap-render PRIVATE ${VURN_ZLIB_INCLUDE} src/os/win32/png)
target_compile_definitions(vurnmap-render PRIVATE VURN_VERSION="${PROJECT_VERSION}"
                           VURN_COPYRIGHT_YEARS="${VURN_COPYRIGHT_YEARS}")

# The programs' own main is called by the entry (wmain) with UTF-8 text.
foreach(main src/editor/main.cpp tools/lint/LintMain.cpp tools/render/RenderMain.cpp)
  set_property(SOURCE ${main} APPEND PROPERTY COMPILE_DEFINITIONS main=VurnProgramMain)
endforeach()
foreach(program ${VURN_WINDOWS_PROGRAMS})
  set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endforeach()

# The zip for Windows users: the three programs, the sample level, the
# README and the licence as text with CR LF ends.
set(VURN_ZIP vurnmap-${PROJECT_VERSION}-windows-x86_64)
add_custom_target(windows-zip
  COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DSOURCE=${PROJECT_SOURCE_DIR}
          -DNAME=${VURN_ZIP} -P ${PROJECT_SOURCE_DIR}/cmake/WindowsZip.cmake
  DEPENDS ${VURN_WINDOWS_PROGRAMS}
  COMMENT "${VURN_ZIP}.zip")

# The twin's tests that need no child process and run no edit through the
# recovery copies (those hang under Wine, cause not yet found), cross-built
# with GoogleTest from Debian's source and run under Wine by the Linux
# build's suite.
option(VURN_WINDOWS_TESTS "Build the twin's tests for Windows" OFF)
if(VURN_WINDOWS_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(CMAKE_POLICY_DEFAULT_CMP0069 NEW)  # GoogleTest's older minimum: LTO applies to it too
  add_subdirectory(/usr/src/googletest/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Its visibility attributes mean nothing to this target's linker (the
  # warning comes again where link-time optimisation compiles it).
  target_compile_options(gtest PRIVATE -Wno-attributes)
  add_library(vurn_test_support STATIC tests/support/TestSupport.cpp
                                       tests/wine/WindowsScratchDir.cpp)
  target_include_directories(vurn_test_support PUBLIC tests)
  target_link_libraries(vurn_test_support PUBLIC vurn_editor vurn_headless)
  # The names support/ChildEnd.h declares its child processes with; no child
  # runs here (the tests chosen fork none).
  target_compile_definitions(vurn_test_support PUBLIC SIGKILL=9 uid_t=unsigned)
  set(VURN_TWIN_TESTS ConsoleTest FontTest MapDecodeTest MapViewTest NumberRuleTest PcKeysTest
      RunErrorTest WindowScaleTest)
  list(TRANSFORM VURN_TWIN_TESTS PREPEND tests/)
  list(TRANSFORM VURN_TWIN_TESTS APPEND .cpp)
  add_executable(vurn_twin_tests ${VURN_TWIN_TESTS} tests/wine/TwinMain.cpp)
  target_link_libraries(vurn_twin_tests PRIVATE vurn_test_support gtest)
  target_link_options(vurn_twin_tests PRIVATE -Wno-attributes)
  target_compile_definitions(vurn_twin_tests PRIVATE VURN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_target_properties(vurn_twin_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()
