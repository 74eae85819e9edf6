/*
 * Wraps wvsprintfA so that callers can format from variable arguments or from a va_list they have
 * already started.
 */
#include "shell/text_format.h"

#include "platform/win32.h"

int formatTextV(char* buffer, const char* format, va_list arguments) {
    return wvsprintfA(buffer, format, arguments);
}

int formatText(char* buffer, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int written = formatTextV(buffer, format, arguments);
    va_end(arguments);
    return written;
}
