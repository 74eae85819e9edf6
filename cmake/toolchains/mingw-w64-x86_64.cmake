# Cross build of the Windows program: 64-bit Windows executables made with the mingw-w64 GCC
# (win32 thread model) on a Linux machine. Use with `cmake --preset windows` or
# `cmake --toolchain cmake/toolchains/mingw-w64-x86_64.cmake`.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAVRELLE_MINGW_TRIPLET x86_64-w64-mingw32)

# Prefer the win32-thread-model compilers by their explicit names; the plain names are the
# system's alternatives and point at whichever model is installed.
find_program(TAVRELLE_MINGW_CC NAMES ${TAVRELLE_MINGW_TRIPLET}-gcc-win32 ${TAVRELLE_MINGW_TRIPLET}-gcc REQUIRED)
find_program(TAVRELLE_MINGW_CXX NAMES ${TAVRELLE_MINGW_TRIPLET}-g++-win32 ${TAVRELLE_MINGW_TRIPLET}-g++ REQUIRED)
find_program(TAVRELLE_MINGW_WINDRES NAMES ${TAVRELLE_MINGW_TRIPLET}-windres REQUIRED)
set(CMAKE_C_COMPILER ${TAVRELLE_MINGW_CC})
set(CMAKE_CXX_COMPILER ${TAVRELLE_MINGW_CXX})
set(CMAKE_RC_COMPILER ${TAVRELLE_MINGW_WINDRES})

# Libraries and headers come from the target's sysroot only; programs (the host tools) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${TAVRELLE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Link the GCC runtime and the C++ library statically: a Windows machine (or a fresh Wine prefix)
# has no libstdc++-6.dll or libgcc_s_seh-1.dll, and an exe that needs them fails without a word.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests run under Wine when a caller asks for it (CTest's cross-compiling emulator).
find_program(TAVRELLE_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(TAVRELLE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVRELLE_WINE})
endif()
