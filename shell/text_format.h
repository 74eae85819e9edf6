// Formatting into the fixed 1,024-byte buffers the program's texts use, through wvsprintfA.
#pragma once

#include <cstdarg>

// wvsprintfA writes at most this many bytes, terminator included.
inline constexpr int textBufferSize = 1024;

// Formats into `buffer` (textBufferSize bytes); returns the number of characters written.
int formatText(char* buffer, const char* format, ...);
int formatTextV(char* buffer, const char* format, va_list arguments);
