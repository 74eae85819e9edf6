// wvsprintfA / wsprintfA conversions and the 1,024-byte bound, and the lstr* helpers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace {

// The buffer starts full of 0x5A, not zeros, so the terminator that ends the returned string has
// to come from the call itself. Pass count to get the raw return value as well as the text.
std::string format(const std::function<int(char*)>& call, int* count = nullptr) {
    std::vector<char> buffer(1024, '\x5A');
    const int n = call(buffer.data());
    if (count) *count = n;
    return std::string(buffer.data());
}

// Each row wraps its call in a lambda because the arguments are variadic: every conversion needs
// its own argument types, which a plain table column could not hold.
TEST(UserFormat, ConversionsTheProgramUses) {
    const struct {
        const char* name;
        std::function<int(char*)> call;
        const char* expected;
    } cases[] = {
        {"%i", [](char* b) { return wsprintfA(b, "%i", 9); }, "9"},
        {"%d negative", [](char* b) { return wsprintfA(b, "%d", -42); }, "-42"},
        {"%d extreme", [](char* b) { return wsprintfA(b, "%d", -2147483647 - 1); }, "-2147483648"},
        {"%u", [](char* b) { return wsprintfA(b, "%u", 4294967295u); }, "4294967295"},
        {"%x", [](char* b) { return wsprintfA(b, "%x", 0xBEEFu); }, "beef"},
        {"%X", [](char* b) { return wsprintfA(b, "%X", 0xBEEFu); }, "BEEF"},
        {"%#x", [](char* b) { return wsprintfA(b, "%#x", 255u); }, "0xff"},
        {"%c repeated", [](char* b) { return wsprintfA(b, "%c%c%c%c", 'T', 'A', 'V', '.'); }, "TAV."},
        {"%s%s", [](char* b) { return wsprintfA(b, "host/orv/index.html?%s%s", "vrix", "9"); },
         "host/orv/index.html?vrix9"},
        {"caption", [](char* b) { return wsprintfA(b, "MORVEN %s", "9"); }, "MORVEN 9"},
        {"%%", [](char* b) { return wsprintfA(b, "100%%"); }, "100%"},
        {"width", [](char* b) { return wsprintfA(b, "[%5d]", 42); }, "[   42]"},
        {"left", [](char* b) { return wsprintfA(b, "[%-5d]", 42); }, "[42   ]"},
        {"zero pad", [](char* b) { return wsprintfA(b, "[%05d]", -42); }, "[-0042]"},
        {"precision digits", [](char* b) { return wsprintfA(b, "%.3d", 7); }, "007"},
        {"string precision", [](char* b) { return wsprintfA(b, "%.2s", "abcdef"); }, "ab"},
        {"string width", [](char* b) { return wsprintfA(b, "[%4s]", "ab"); }, "[  ab]"},
        {"null string", [](char* b) { return wsprintfA(b, "%s", static_cast<const char*>(nullptr)); }, "(null)"},
        {"long", [](char* b) { return wsprintfA(b, "%ld %lu", -5L, 7UL); }, "-5 7"},
        {"short", [](char* b) { return wsprintfA(b, "%hd", 65535); }, "-1"},
        {"64-bit", [](char* b) { return wsprintfA(b, "%I64d", -12345678901LL); }, "-12345678901"},
        {"unknown conversion", [](char* b) { return wsprintfA(b, "a%qb"); }, "aqb"},
        {"lone percent at the end", [](char* b) { return wsprintfA(b, "ab%"); }, "ab"},
        {"info line", [](char* b) { return wsprintfA(b, "%ix%ix%i  %u ms", 720, 540, 32, 16u); }, "720x540x32  16 ms"},
    };
    for (const auto& c : cases) {
        int n = -1;
        EXPECT_EQ(format(c.call, &n), c.expected) << c.name;
        // The return value counts characters without the terminator, so "720x540x32  16 ms" must
        // give 17. The line above has to run first, because it is what fills n.
        EXPECT_EQ(n, static_cast<int>(std::string(c.expected).size())) << c.name;
    }
}

// Every row asks for more than 1,023 characters by a different route: one long string, the format
// text itself, padding, and pieces that are short enough alone. The three strings come to 500 + 1
// + 500 + 1 + 1000 = 2002 characters, so the bound has to hold for the total and not for each
// conversion.
TEST(UserFormat, OutputNeverPassesTheLimitAndIsTerminated) {
    const std::string longText(2000, 'q');
    const struct {
        const char* name;
        std::function<int(char*)> call;
    } cases[] = {
        {"long %s", [&](char* b) { return wsprintfA(b, "%s", longText.c_str()); }},
        {"long literal", [&](char* b) { return wsprintfA(b, longText.c_str()); }},
        {"wide field", [](char* b) { return wsprintfA(b, "%2000d", 1); }},
        {"several strings across the limit",
         [&](char* b) { return wsprintfA(b, "%s-%s-%s", longText.c_str() + 1500, longText.c_str() + 1500,
                                         longText.c_str() + 1000); }},
        {"long zero-padded numbers", [](char* b) { return wsprintfA(b, "%0900d%0900x", 5, 6u); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The 76 bytes past the bound keep the 0x5A fill, which makes a stray write there visible
        // in any build.
        std::vector<char> buffer(1100, '\x5A');
        const int n = c.call(buffer.data());
        // 1,023 characters and the terminator at index 1023 use up the 1,024 bytes; the count is
        // of what was written, not of what was asked for.
        EXPECT_EQ(n, 1023);
        EXPECT_EQ(buffer[1023], '\0');
        // ASSERT ends the test at the first overwritten byte instead of reporting each one that
        // follows.
        for (std::size_t i = 1024; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '\x5A') << "written past 1,024 bytes at " << i;
        // Exactly 1,024 bytes of heap: the sanitiser build sees any write beyond them.
        std::vector<char> exact(1024);
        EXPECT_EQ(c.call(exact.data()), 1023);
    }
}

TEST(UserFormat, NullBufferOrFormat) {
    EXPECT_EQ(wsprintfA(nullptr, "%d", 1), 0);
    char b[8] = "xyz";
    // With a null format the buffer is still made an empty string; the "xyz" in it beforehand
    // shows that the call did this.
    EXPECT_EQ(wsprintfA(b, nullptr), 0);
    EXPECT_STREQ(b, "");
}

TEST(UserStrings, ConcatenateCopyMeasureCompare) {
    char b[32] = "Exit Code 3";
    EXPECT_EQ(lstrcatA(b, "\n"), b);
    EXPECT_STREQ(b, "Exit Code 3\n");
    // Eleven characters of text and the newline.
    EXPECT_EQ(lstrlenA(b), 12);
    EXPECT_EQ(lstrlenA(nullptr), 0);
    // The length given includes the terminator, so 4 leaves room for three characters.
    lstrcpynA(b, "abcdef", 4);
    EXPECT_STREQ(b, "abc");
    lstrcpyA(b, "Tavrelle");
    EXPECT_STREQ(b, "Tavrelle");
    // The result is exactly -1, not just some negative number, so callers may compare with it.
    EXPECT_EQ(lstrcmpA("a", "b"), -1);
    EXPECT_EQ(lstrcmpiA("TAVRELLE", "tavrelle"), 0);
    EXPECT_EQ(lstrcatA(nullptr, "x"), nullptr);
}

}  // namespace
