# The layers of src/ and the two backends, shared by the build and the fuzz
# targets. Set VURN_SOURCE_ROOT to the project folder first, and
# VURN_WITH_SDL to build the window backend.
# One library per folder of src/, each linking only the layers below it:
#   runtime  <  pc  <  os  <  map  <  keep  <  textmode  <  editor
# and the backends (backends/<name>/) beside them, on pc and os.
# A layer's headers are reachable only through an include root of its own
# (a link to its folder in the build tree), which it passes up to the layers
# that link it, so an include of a higher layer fails to build.
function(vurn_layer_root layer)
  set(root ${CMAKE_BINARY_DIR}/layers/${layer})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${VURN_SOURCE_ROOT}/src/${layer} ${root}/${layer} SYMBOLIC)
  set(VURN_ROOT_${layer} ${root} PARENT_SCOPE)
endfunction()
foreach(layer runtime pc os map keep textmode editor backends)
  vurn_layer_root(${layer})
endforeach()

# The stop, the number rule, the I/O error number and the end hooks.
add_library(vurn_runtime STATIC
  ${VURN_SOURCE_ROOT}/src/runtime/BoundedText.cpp
  ${VURN_SOURCE_ROOT}/src/runtime/CommandLine.cpp
  ${VURN_SOURCE_ROOT}/src/runtime/NumberRule.cpp
  ${VURN_SOURCE_ROOT}/src/runtime/Process.cpp
  ${VURN_SOURCE_ROOT}/src/runtime/RunError.cpp)
target_include_directories(vurn_runtime PUBLIC ${VURN_ROOT_runtime})

# The emulated PC: graphics surface, text console, keyboard buffer, frame,
# font, colours, the key table and the seam to the backends (Backend.h, System.h). Plain
# C++; its backend functions and the process (runtime/Process.h) come from
# exactly one backend, linked into each program.
add_library(vurn_pc STATIC
  ${VURN_SOURCE_ROOT}/src/pc/Font8x8.cpp
  ${VURN_SOURCE_ROOT}/src/pc/Frame.cpp
  ${VURN_SOURCE_ROOT}/src/pc/Icon.cpp
  ${VURN_SOURCE_ROOT}/src/pc/Keyboard.cpp
  ${VURN_SOURCE_ROOT}/src/pc/PcKeys.cpp
  ${VURN_SOURCE_ROOT}/src/pc/Surface.cpp
  ${VURN_SOURCE_ROOT}/src/pc/System.cpp
  ${VURN_SOURCE_ROOT}/src/pc/TextScreen.cpp)
target_include_directories(vurn_pc PUBLIC ${VURN_ROOT_pc})
target_link_libraries(vurn_pc PUBLIC vurn_runtime)

# The operating system's services behind neutral headers in os/: files,
# folders, signals, processes. The portable part (os/*.cpp) and one system's
# implementation (os/<system>/) make the library: posix natively, web for
# the page (the POSIX one where the browser's C library has the calls).
set(VURN_OS_posix
  posix/FileCalls.cpp
  posix/FileErrors.cpp
  posix/FileFacts.cpp
  posix/FileReading.cpp
  posix/FileSaving.cpp
  posix/FileState.cpp
  posix/FolderListing.cpp
  posix/Folders.cpp
  posix/KeptFiles.cpp
  posix/Processes.cpp
  posix/SafeWrite.cpp
  posix/SaveWay.cpp
  posix/Signals.cpp
  posix/Streams.cpp
  posix/Trash.cpp
  posix/WholeFileRead.cpp
  posix/WorkFolder.cpp)
set(VURN_OS_web ${VURN_OS_posix} web/Missing.cpp web/Renames.cpp web/Trash.cpp web/Formats.cpp)
list(REMOVE_ITEM VURN_OS_web posix/Trash.cpp)
list(APPEND VURN_OS_posix posix/Renames.cpp posix/StreamWaits.cpp FilePaths.cpp)
list(APPEND VURN_OS_web FilePaths.cpp)
# Windows (cmake/Windows.cmake): its own services and its own path rules.
set(VURN_OS_win32
  win32/Calls.h
  win32/Entry.cpp
  win32/FileCalls.cpp
  win32/FileErrors.cpp
  win32/FileFacts.cpp
  win32/FilePaths.cpp
  win32/FileReading.cpp
  win32/FileSaving.cpp
  win32/FileState.cpp
  win32/FolderListing.cpp
  win32/Folders.cpp
  win32/KeptFiles.cpp
  win32/Processes.cpp
  win32/SafeWrite.cpp
  win32/SaveWay.cpp
  win32/Signals.cpp
  win32/Streams.cpp
  win32/Trash.cpp
  win32/WholeFileRead.cpp
  win32/Wide.cpp
  win32/WorkFolder.cpp)
if(EMSCRIPTEN)
  set(VURN_OS web)
elseif(WIN32)
  set(VURN_OS win32)
else()
  set(VURN_OS posix)
endif()
list(TRANSFORM VURN_OS_${VURN_OS} PREPEND ${VURN_SOURCE_ROOT}/src/os/ OUTPUT_VARIABLE VURN_OS_SOURCES)
add_library(vurn_os STATIC ${VURN_SOURCE_ROOT}/src/os/SaveWay.cpp ${VURN_OS_SOURCES})
target_include_directories(vurn_os PUBLIC ${VURN_ROOT_os})
target_link_libraries(vurn_os PUBLIC vurn_pc)

add_library(vurn_map STATIC
  ${VURN_SOURCE_ROOT}/src/map/MapDecode.cpp
  ${VURN_SOURCE_ROOT}/src/map/MapFile.cpp
  ${VURN_SOURCE_ROOT}/src/map/MapLint.cpp
  ${VURN_SOURCE_ROOT}/src/map/MapModel.cpp
  ${VURN_SOURCE_ROOT}/src/map/Pack.cpp)
target_include_directories(vurn_map PUBLIC ${VURN_ROOT_map})
target_link_libraries(vurn_map PUBLIC vurn_os)

# Keeping the work: the rescue copies, the rescue at the end, this run's
# recovery copy and the scan of the copies that ended runs left.
add_library(vurn_keep STATIC
  ${VURN_SOURCE_ROOT}/src/keep/EndRescue.cpp
  ${VURN_SOURCE_ROOT}/src/keep/Keeping.cpp
  ${VURN_SOURCE_ROOT}/src/keep/LeftCopies.cpp
  ${VURN_SOURCE_ROOT}/src/keep/RecoveryCopy.cpp
  ${VURN_SOURCE_ROOT}/src/keep/RecoveryFormat.cpp
  ${VURN_SOURCE_ROOT}/src/keep/RescueCopy.cpp
  ${VURN_SOURCE_ROOT}/src/keep/StateFolder.cpp)
target_include_directories(vurn_keep PUBLIC ${VURN_ROOT_keep})
target_link_libraries(vurn_keep PUBLIC vurn_map)

add_library(vurn_textmode STATIC
  ${VURN_SOURCE_ROOT}/src/textmode/Banner.cpp
  ${VURN_SOURCE_ROOT}/src/textmode/Dialogs.cpp)
target_include_directories(vurn_textmode PUBLIC ${VURN_ROOT_textmode})
target_link_libraries(vurn_textmode PUBLIC vurn_keep)

add_library(vurn_editor STATIC
  ${VURN_SOURCE_ROOT}/src/editor/Editor.cpp
  ${VURN_SOURCE_ROOT}/src/editor/LevelFolder.cpp
  ${VURN_SOURCE_ROOT}/src/editor/MapView.cpp
  ${VURN_SOURCE_ROOT}/src/editor/PackView.cpp
  ${VURN_SOURCE_ROOT}/src/editor/PointerPaint.cpp
  ${VURN_SOURCE_ROOT}/src/editor/Tools.cpp
  ${VURN_SOURCE_ROOT}/src/editor/Undo.cpp)
target_include_directories(vurn_editor PUBLIC ${VURN_ROOT_editor})
target_link_libraries(vurn_editor PUBLIC vurn_textmode)

# The backends, one folder each under backends/: the SDL window, the headless
# twin that the tests drive, and the plain process of the command-line tools.
# Each is an object library, so that its objects go whole into the
# program that links it and complete the layers' seams whatever the link
# order.
add_library(vurn_headless OBJECT ${VURN_SOURCE_ROOT}/src/backends/headless/HeadlessBackend.cpp)
target_link_libraries(vurn_headless PUBLIC vurn_os)
target_include_directories(vurn_headless PUBLIC ${VURN_ROOT_backends})

if(WIN32)  # the tools' plain process on Windows
  add_library(vurn_plain OBJECT ${VURN_SOURCE_ROOT}/src/backends/win32/Win32Plain.cpp)
else()
  add_library(vurn_plain OBJECT ${VURN_SOURCE_ROOT}/src/backends/plain/PlainBackend.cpp)
endif()
target_link_libraries(vurn_plain PUBLIC vurn_os)
target_include_directories(vurn_plain PUBLIC ${VURN_ROOT_backends})

if(VURN_WITH_SDL)
  add_library(vurn_sdl OBJECT
    ${VURN_SOURCE_ROOT}/src/backends/sdl/SdlAudio.cpp
    ${VURN_SOURCE_ROOT}/src/backends/sdl/SdlBackend.cpp
    ${VURN_SOURCE_ROOT}/src/backends/sdl/SdlDisplay.cpp
    ${VURN_SOURCE_ROOT}/src/backends/sdl/SdlKeys.cpp
    ${VURN_SOURCE_ROOT}/src/backends/sdl/SdlPointer.cpp
    ${VURN_SOURCE_ROOT}/src/backends/sdl/SdlPresent.cpp
    ${VURN_SOURCE_ROOT}/src/backends/sdl/SdlX11.cpp)
  target_link_libraries(vurn_sdl PUBLIC vurn_os SDL2::SDL2)
  target_include_directories(vurn_sdl PUBLIC ${VURN_ROOT_backends})
  # Under X11 the window's real size is read from the X server (SDL's can be
  # the size only asked for), and Xlib's fatal error handlers end the program
  # with the rescue when the display goes; SDL's development package brings
  # Xlib's.
  find_package(X11)
  if(X11_FOUND)
    target_compile_definitions(vurn_sdl PRIVATE VURN_X11)
    target_link_libraries(vurn_sdl PUBLIC X11::X11)
  endif()
endif()
