# The layers of src/ and the two backends, shared by the build and the fuzz
# targets. Set VURN_SOURCE_ROOT to the project folder first, and
# VURN_WITH_SDL to build the window backend.
# One library per folder of src/, each linking only the layers below it:
#   runtime  <  platform  <  map  <  textmode  <  editor
# A layer's headers are reachable only through an include root of its own
# (a link to its folder in the build tree), which it passes up to the layers
# that link it, so an include of a higher layer fails to build.
function(vurn_layer_root layer)
  set(root ${CMAKE_BINARY_DIR}/layers/${layer})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${VURN_SOURCE_ROOT}/src/${layer} ${root}/${layer} SYMBOLIC)
  set(VURN_ROOT_${layer} ${root} PARENT_SCOPE)
endfunction()
foreach(layer runtime platform map textmode editor)
  vurn_layer_root(${layer})
endforeach()

# The stop, the number rule, the I/O error number and the end hooks.
add_library(vurn_runtime STATIC
  ${VURN_SOURCE_ROOT}/src/runtime/NumberRule.cpp
  ${VURN_SOURCE_ROOT}/src/runtime/Process.cpp
  ${VURN_SOURCE_ROOT}/src/runtime/RunError.cpp)
target_include_directories(vurn_runtime PUBLIC ${VURN_ROOT_runtime})

# The portable platform: graphics surface, text console, keyboard buffer,
# frame, font, files. Its backend functions (Backend.h) and the process
# (runtime/Process.h) come from exactly one backend, linked into each program.
add_library(vurn_platform STATIC
  ${VURN_SOURCE_ROOT}/src/platform/FileCalls.cpp
  ${VURN_SOURCE_ROOT}/src/platform/FileErrors.cpp
  ${VURN_SOURCE_ROOT}/src/platform/FilePaths.cpp
  ${VURN_SOURCE_ROOT}/src/platform/FileReading.cpp
  ${VURN_SOURCE_ROOT}/src/platform/FileSaving.cpp
  ${VURN_SOURCE_ROOT}/src/platform/FileState.cpp
  ${VURN_SOURCE_ROOT}/src/platform/Font8x8.cpp
  ${VURN_SOURCE_ROOT}/src/platform/Frame.cpp
  ${VURN_SOURCE_ROOT}/src/platform/Icon.cpp
  ${VURN_SOURCE_ROOT}/src/platform/Keyboard.cpp
  ${VURN_SOURCE_ROOT}/src/platform/SafeWrite.cpp
  ${VURN_SOURCE_ROOT}/src/platform/SaveWay.cpp
  ${VURN_SOURCE_ROOT}/src/platform/Signals.cpp
  ${VURN_SOURCE_ROOT}/src/platform/Surface.cpp
  ${VURN_SOURCE_ROOT}/src/platform/System.cpp
  ${VURN_SOURCE_ROOT}/src/platform/TextScreen.cpp)
target_include_directories(vurn_platform PUBLIC ${VURN_ROOT_platform})
target_link_libraries(vurn_platform PUBLIC vurn_runtime)

add_library(vurn_map STATIC
  ${VURN_SOURCE_ROOT}/src/map/MapDecode.cpp
  ${VURN_SOURCE_ROOT}/src/map/MapFile.cpp
  ${VURN_SOURCE_ROOT}/src/map/MapModel.cpp
  ${VURN_SOURCE_ROOT}/src/map/Recovery.cpp
  ${VURN_SOURCE_ROOT}/src/map/Rescue.cpp)
target_include_directories(vurn_map PUBLIC ${VURN_ROOT_map})
target_link_libraries(vurn_map PUBLIC vurn_platform)

add_library(vurn_textmode STATIC
  ${VURN_SOURCE_ROOT}/src/textmode/Banner.cpp
  ${VURN_SOURCE_ROOT}/src/textmode/Dialogs.cpp)
target_include_directories(vurn_textmode PUBLIC ${VURN_ROOT_textmode})
target_link_libraries(vurn_textmode PUBLIC vurn_map)

add_library(vurn_editor STATIC
  ${VURN_SOURCE_ROOT}/src/editor/Editor.cpp
  ${VURN_SOURCE_ROOT}/src/editor/LevelFolder.cpp
  ${VURN_SOURCE_ROOT}/src/editor/MapView.cpp
  ${VURN_SOURCE_ROOT}/src/editor/PointerPaint.cpp
  ${VURN_SOURCE_ROOT}/src/editor/Tools.cpp
  ${VURN_SOURCE_ROOT}/src/editor/Undo.cpp)
target_include_directories(vurn_editor PUBLIC ${VURN_ROOT_editor})
target_link_libraries(vurn_editor PUBLIC vurn_textmode)

# The backends, one folder each under platform/: the SDL window, the headless
# twin that the tests drive, and the plain process of the command-line tools.
# Each is an object library, so that its objects go whole into the
# program that links it and complete the layers' seams whatever the link
# order.
add_library(vurn_headless OBJECT ${VURN_SOURCE_ROOT}/src/platform/headless/HeadlessBackend.cpp)
target_link_libraries(vurn_headless PUBLIC vurn_platform)

add_library(vurn_plain OBJECT ${VURN_SOURCE_ROOT}/src/platform/plain/PlainBackend.cpp)
target_link_libraries(vurn_plain PUBLIC vurn_platform)

if(VURN_WITH_SDL)
  add_library(vurn_sdl OBJECT
    ${VURN_SOURCE_ROOT}/src/platform/sdl/SdlAudio.cpp
    ${VURN_SOURCE_ROOT}/src/platform/sdl/SdlBackend.cpp
    ${VURN_SOURCE_ROOT}/src/platform/sdl/SdlDisplay.cpp
    ${VURN_SOURCE_ROOT}/src/platform/sdl/SdlKeys.cpp
    ${VURN_SOURCE_ROOT}/src/platform/sdl/SdlPointer.cpp
    ${VURN_SOURCE_ROOT}/src/platform/sdl/SdlPresent.cpp
    ${VURN_SOURCE_ROOT}/src/platform/sdl/SdlX11.cpp)
  target_link_libraries(vurn_sdl PUBLIC vurn_platform SDL2::SDL2)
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
