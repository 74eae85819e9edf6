# What the Wine tests need on the build machine, found once for tests/wine and
# tests/platform/agreement. Sets TAVRELLE_WINE_TESTS (ON when everything is there) and
# TAVRELLE_WINE_TESTS_WHY_NOT in the including directory, and registers (once) the fixture that
# makes the shared fresh Wine prefix.

# tavrelle_add_wine_skip(NAME REASON): a test that reports why the Wine tests do not run here.
function(tavrelle_add_wine_skip name reason)
  add_test(NAME ${name} COMMAND sh -c "echo 'skipped: ${reason}'; exit 77")
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()

set(TAVRELLE_WINE_TESTS OFF)
set(TAVRELLE_WINE_TESTS_WHY_NOT "")
set(TAVRELLE_WINE_PREFIX ${PROJECT_BINARY_DIR}/wine/prefix)
set(TAVRELLE_WINE_TEST_DIR ${PROJECT_SOURCE_DIR}/tests/wine)
set(TAVRELLE_MINGW_TOOLCHAIN ${PROJECT_SOURCE_DIR}/cmake/toolchains/mingw-w64-x86_64.cmake)

if(CMAKE_CROSSCOMPILING OR WIN32)
  set(TAVRELLE_WINE_TESTS_WHY_NOT "this build is itself the Windows build")
  return()
endif()
if(TAVRELLE_SANITIZE)
  set(TAVRELLE_WINE_TESTS_WHY_NOT "the sanitizer build leaves the Windows program to the release build")
  return()
endif()

find_program(TAVRELLE_TEST_MINGW_CXX NAMES x86_64-w64-mingw32-g++-win32 x86_64-w64-mingw32-g++)
find_program(TAVRELLE_TEST_WINDRES NAMES x86_64-w64-mingw32-windres)
find_program(TAVRELLE_TEST_WINE NAMES wine64 PATHS /usr/lib/wine)
find_program(TAVRELLE_TEST_XVFB NAMES Xvfb)
find_program(TAVRELLE_TEST_XDOTOOL NAMES xdotool)
find_program(TAVRELLE_TEST_IMPORT NAMES import)
find_program(TAVRELLE_TEST_COMPARE NAMES compare)
find_program(TAVRELLE_TEST_BASH NAMES bash)
set(missing "")
foreach(tool MINGW_CXX:g++-mingw-w64-x86-64-win32 WINDRES:binutils-mingw-w64-x86-64 WINE:wine64 XVFB:xvfb
             XDOTOOL:xdotool IMPORT:imagemagick COMPARE:imagemagick BASH:bash)
  string(REPLACE ":" ";" pair ${tool})
  list(GET pair 0 var)
  list(GET pair 1 package)
  if(NOT TAVRELLE_TEST_${var} OR NOT EXISTS "${TAVRELLE_TEST_${var}}")
    list(APPEND missing ${package})
  endif()
endforeach()
if(missing)
  list(REMOVE_DUPLICATES missing)
  string(REPLACE ";" " " missing "${missing}")
  set(TAVRELLE_WINE_TESTS_WHY_NOT "missing packages: ${missing} (tools/setup-debian.sh windows)")
  return()
endif()
set(TAVRELLE_WINE_TESTS ON)

get_property(prefix_registered GLOBAL PROPERTY TAVRELLE_WINE_PREFIX_TEST)
if(prefix_registered)
  return()
endif()
set_property(GLOBAL PROPERTY TAVRELLE_WINE_PREFIX_TEST ON)
add_test(NAME windows.wine_prefix
         COMMAND ${TAVRELLE_TEST_BASH} ${TAVRELLE_WINE_TEST_DIR}/wine_prefix_setup.sh ${TAVRELLE_WINE_PREFIX})
set_tests_properties(windows.wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix RESOURCE_LOCK wine TIMEOUT 300
                     ENVIRONMENT "TAVRELLE_WINE=${TAVRELLE_TEST_WINE}")

