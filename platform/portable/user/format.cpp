// wvsprintfA and wsprintfA with the conversions the program formats, bounded to the documented
// 1,024-byte output, and the lstr* string helpers.
#include <cctype>
#include <cstring>

#include "platform/portable/user/user.h"

namespace {

constexpr int outputLimit = 1024;  // bytes written at most, terminating zero included
constexpr int widthLimit = outputLimit;  // wider fields could not show anyway

// Characters beyond the limit are dropped; the zero always fits.
class BoundedOutput {
public:
    explicit BoundedOutput(char* buffer) : buffer_(buffer) {}
    void put(char c) {
        // Stops one short of the limit, which keeps the last byte free for the zero that finish
        // writes.
        if (length_ < outputLimit - 1) buffer_[length_++] = c;
    }
    void put(const char* text, int count) {
        for (int i = 0; i < count; ++i) put(text[i]);
    }
    void repeat(char c, int count) {
        // The length test ends the loop as soon as the output is full.
        for (int i = 0; i < count && length_ < outputLimit - 1; ++i) put(c);
    }
    int finish() {
        buffer_[length_] = '\0';
        return length_;
    }

private:
    char* buffer_;
    int length_ = 0;
};

// One conversion: %[flags][width][.precision][size]type.
struct Conversion {
    bool leftAlign = false;
    bool zeroPad = false;
    bool alternate = false;  // '#': 0x / 0X before hexadecimal numbers
    int width = 0;
    // -1 means no precision was given, which differs from 0: any given precision turns zero
    // padding off and limits strings.
    int precision = -1;
    enum class Size { Normal, Short, Long, Wide64 } size = Size::Normal;
    char type = '\0';
};

// Reads digits and leaves p on the first character after them; without digits the result is 0.
int readNumber(const char*& p) {
    int value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        // Growth stops once the value reaches 1024, so it cannot overflow, yet the remaining
        // digits are still consumed. "99999" stops at 9999 and is returned as 1024.
        if (value < widthLimit) value = value * 10 + (*p - '0');
        ++p;
    }
    return value < widthLimit ? value : widthLimit;
}

// Leaves p on the type character, not after it, because the caller's loop steps over that one.
// "%-08lX" gives leftAlign, zeroPad, width 8, size Long and type 'X'.
Conversion parseConversion(const char*& p) {
    Conversion c;
    for (;; ++p) {
        // Zeros are taken as flags before the width is read, so "08" means zero padding and width
        // 8.
        if (*p == '-') c.leftAlign = true;
        else if (*p == '0') c.zeroPad = true;
        else if (*p == '#') c.alternate = true;
        else break;
    }
    c.width = readNumber(p);
    if (*p == '.') {
        ++p;
        c.precision = readNumber(p);
    }
    if (*p == 'h') {
        c.size = Conversion::Size::Short;
        ++p;
    } else if (*p == 'l') {
        c.size = Conversion::Size::Long;
        ++p;
    } else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
        c.size = Conversion::Size::Wide64;
        p += 3;
    }
    c.type = *p;
    return c;
}

// Lays out prefix, zeros and body within the width; longer content is not cut to it. Left
// alignment overrides zero padding.
void emitField(BoundedOutput& out, const Conversion& c, const char* prefix, int prefixLength, int zeros,
               const char* body, int bodyLength) {
    const int content = prefixLength + zeros + bodyLength;
    const int padding = c.width > content ? c.width - content : 0;
    if (c.leftAlign) {
        out.put(prefix, prefixLength);
        out.repeat('0', zeros);
        out.put(body, bodyLength);
        out.repeat(' ', padding);
    } else if (c.zeroPad && c.precision < 0) {
        out.put(prefix, prefixLength);
        // Padding zeros go between prefix and body: "%#06x" with 31 gives "0x001f". With a
        // precision the last branch pads with spaces instead.
        out.repeat('0', zeros + padding);
        out.put(body, bodyLength);
    } else {
        out.repeat(' ', padding);
        out.put(prefix, prefixLength);
        out.repeat('0', zeros);
        out.put(body, bodyLength);
    }
}

void emitNumber(BoundedOutput& out, const Conversion& c, unsigned long long magnitude, bool negative) {
    const bool hex = c.type == 'x' || c.type == 'X';
    const char* digitSet = c.type == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    // Enough for the 20 decimal digits of the largest 64-bit value.
    char digits[24];
    int n = 0;
    // Digits come out lowest first and are reversed below. The body runs at least once, so zero
    // prints as "0".
    do {
        digits[n++] = digitSet[hex ? (magnitude & 0xF) : (magnitude % 10)];
        magnitude = hex ? magnitude >> 4 : magnitude / 10;
    } while (magnitude != 0);
    char body[24];
    for (int i = 0; i < n; ++i) body[i] = digits[n - 1 - i];
    const char* prefix = negative ? "-" : (hex && c.alternate ? (c.type == 'X' ? "0X" : "0x") : "");
    // Precision is a minimum digit count: "%.3d" with 5 needs two zeros and gives "005".
    const int zeros = c.precision > n ? c.precision - n : 0;
    emitField(out, c, prefix, static_cast<int>(std::strlen(prefix)), zeros, body, n);
}

// The list is taken by reference so that the caller's next conversion continues after this
// argument.
void emitSigned(BoundedOutput& out, const Conversion& c, va_list& args) {
    long long value = 0;
    switch (c.size) {
        case Conversion::Size::Wide64: value = va_arg(args, long long); break;
        // A short arrives promoted to int; the cast keeps its low 16 bits, so 40000 prints as
        // -25536.
        case Conversion::Size::Short: value = static_cast<short>(va_arg(args, int)); break;
        default: value = va_arg(args, int); break;  // LONG is 32 bits here as on Windows
    }
    const bool negative = value < 0;
    // Subtracting in unsigned arithmetic also works for the lowest long long, whose positive value
    // does not fit the signed type.
    const unsigned long long magnitude =
        negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    emitNumber(out, c, magnitude, negative);
}

void emitUnsigned(BoundedOutput& out, const Conversion& c, va_list& args) {
    unsigned long long value = 0;
    switch (c.size) {
        case Conversion::Size::Wide64: value = va_arg(args, unsigned long long); break;
        case Conversion::Size::Short: value = static_cast<unsigned short>(va_arg(args, unsigned int)); break;
        default: value = va_arg(args, unsigned int); break;
    }
    emitNumber(out, c, value, false);
}

void emitString(BoundedOutput& out, const Conversion& c, const char* text) {
    if (!text) text = "(null)";
    // The limit is tested before the character, so with a precision the text needs no terminating
    // zero: "%.3s" reads at most three bytes.
    int length = 0;
    // Only as much of the string is read as can be shown.
    const int limit = c.precision >= 0 ? c.precision : outputLimit;
    while (length < limit && text[length] != '\0') ++length;
    emitField(out, c, "", 0, 0, text, length);
}

}  // namespace

int WINAPI wvsprintfA(LPSTR buffer, LPCSTR format, va_list arguments) {
    if (!buffer) return 0;
    BoundedOutput out(buffer);
    if (!format) return out.finish();
    va_list args;
    // A local copy can be passed by reference to the helpers even on platforms where va_list is an
    // array type, which a parameter would receive as a pointer.
    va_copy(args, arguments);
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            out.put(*p);
            continue;
        }
        ++p;
        const Conversion c = parseConversion(p);
        switch (c.type) {
            // Stepping back lets the loop's increment land on the terminating zero, instead of
            // running past the end of the format.
            case '\0': --p; break;  // a lone '%' at the end
            case '%': out.put('%'); break;
            case 'c':
            case 'C': {
                const char ch = static_cast<char>(va_arg(args, int));
                emitField(out, c, "", 0, 0, &ch, 1);
                break;
            }
            case 'd':
            case 'i': emitSigned(out, c, args); break;
            case 'u':
            case 'x':
            case 'X': emitUnsigned(out, c, args); break;
            case 's': emitString(out, c, va_arg(args, const char*)); break;
            // An unknown type prints its own letter and takes no argument, so "%q" gives "q".
            default: out.put(c.type); break;
        }
    }
    va_end(args);
    return out.finish();
}

int wsprintfA(LPSTR buffer, LPCSTR format, ...) {
    va_list args;
    va_start(args, format);
    const int n = wvsprintfA(buffer, format, args);
    va_end(args);
    return n;
}

LPSTR WINAPI lstrcatA(LPSTR destination, LPCSTR source) {
    if (!destination) return nullptr;
    // The caller must provide room for both texts and the zero, which the + 1 copies along.
    if (source) std::memmove(destination + std::strlen(destination), source, std::strlen(source) + 1);
    return destination;
}

LPSTR WINAPI lstrcpyA(LPSTR destination, LPCSTR source) {
    if (!destination) return nullptr;
    if (!source) source = "";
    std::memmove(destination, source, std::strlen(source) + 1);
    return destination;
}

// Copies at most capacity - 1 characters and always ends with a zero when capacity is positive:
// capacity 5 turns "abcdefg" into "abcd".
LPSTR WINAPI lstrcpynA(LPSTR destination, LPCSTR source, int capacity) {
    if (!destination || capacity <= 0) return destination;
    if (!source) source = "";
    int i = 0;
    for (; i < capacity - 1 && source[i] != '\0'; ++i) destination[i] = source[i];
    destination[i] = '\0';
    return destination;
}

int WINAPI lstrlenA(LPCSTR text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

int WINAPI lstrcmpA(LPCSTR a, LPCSTR b) {
    // Null sorts before any string, even an empty one, and two nulls are equal.
    if (!a || !b) return a ? 1 : (b ? -1 : 0);
    const int r = std::strcmp(a, b);
    // strcmp promises only the sign, so the result is reduced to -1, 0 or 1.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b) {
    if (!a || !b) return a ? 1 : (b ? -1 : 0);
    for (;; ++a, ++b) {
        const int ca = std::tolower(static_cast<unsigned char>(*a));
        const int cb = std::tolower(static_cast<unsigned char>(*b));
        // A shorter string ends here too, as its zero is less than the other's next character; the
        // test below therefore sees zero only when both end together.
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}
