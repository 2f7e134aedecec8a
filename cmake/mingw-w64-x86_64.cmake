# Cross build for 64-bit Windows with the MinGW-w64 posix-thread compilers (the default thread
# model lacks std::mutex). Programs link statically, so that they run without the MinGW DLLs,
# unless QOR_WIN_SHARED_RUNTIME is set: the Windows dependencies and the programs that use Qt's
# DLLs share MinGW's C++ runtime DLLs instead, so one runtime serves the whole process.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
if(NOT QOR_WIN_SHARED_RUNTIME)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()

# ctest runs the test programs under Wine, in a Wine prefix of this build folder, quietly.
# scripts/cross-win prepares that prefix before the tests run.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      /usr/bin/env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all wine)
endif()
