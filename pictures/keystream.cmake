# tavrelle_keystream: the keystream over the embedded pictures. The picture store removes it at
# start-up and the build's scrambler applies it, both from this one source.
add_library(tavrelle_keystream STATIC ${CMAKE_CURRENT_LIST_DIR}/masked_lcg.cpp ${CMAKE_CURRENT_LIST_DIR}/masked_lcg.h)
target_include_directories(tavrelle_keystream PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
tavrelle_target_defaults(tavrelle_keystream)
