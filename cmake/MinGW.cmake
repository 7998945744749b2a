# Cross-building the Windows programs on Debian: MinGW-w64's GCC with POSIX
# threads (g++-mingw-w64-x86-64-posix), everything linked statically, so
# that no DLL needs to sit beside the programs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VURN_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VURN_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VURN_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VURN_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${VURN_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
