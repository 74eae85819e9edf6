// Our portable layer against the Windows headers: every name of names.txt must be declared by the
// portable layer and have the value, size, offset or identifier that the mingw-w64 Windows headers
// give it (their listing is made by the Windows program in reference/, run under Wine).
#include "tests/platform/agreement/listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace platform_agreement {
namespace {

const Listing& portableListing() {
    static const Listing listing = [] {
        Listing l;
        collectListing(l);
        return l;
    }();
    return listing;
}

// The Windows listing, or nothing when it was not made on this machine (no mingw-w64 or Wine).
const std::optional<std::map<std::string, std::string>>& windowsListing() {
    static const std::optional<std::map<std::string, std::string>> listing =
        []() -> std::optional<std::map<std::string, std::string>> {
        std::ifstream in(TAVRELLE_WINDOWS_LISTING, std::ios::binary);
        if (!in) return std::nullopt;
        std::stringstream text;
        text << in.rdbuf();
        return parseListing(text.str());
    }();
    return listing;
}

std::vector<std::string> sectionTitles() {
    std::vector<std::string> titles;
    for (const ListingEntry& e : portableListing().entries())
        if (titles.empty() || titles.back() != e.section) titles.push_back(e.section);
    return titles;
}

std::optional<long long> asInteger(const std::string& text) {
    long long v = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// Why two values differ, in the words a reader of a failure needs.
std::string describeDifference(const std::string& portable, const std::string& windows) {
    if (windows == kMissing) return "the Windows headers do not declare it";
    const auto p = asInteger(portable);
    const auto w = asInteger(windows);
    if (p && w &&
        (static_cast<unsigned long long>(*p) & 0xFFFFFFFFull) ==
            (static_cast<unsigned long long>(*w) & 0xFFFFFFFFull))
        return "same 32 bits, different signedness or width";
    return "different value";
}

class SectionAgreement : public ::testing::TestWithParam<std::string> {
  protected:
    std::vector<const ListingEntry*> entries() const {
        std::vector<const ListingEntry*> selected;
        for (const ListingEntry& e : portableListing().entries())
            if (e.section == GetParam()) selected.push_back(&e);
        return selected;
    }
};

TEST_P(SectionAgreement, PortableLayerDeclaresEveryName) {
    for (const ListingEntry* e : entries())
        EXPECT_NE(e->value, kMissing) << e->key << " is not declared by the portable layer";
}

TEST_P(SectionAgreement, ValuesMatchTheWindowsHeaders) {
    const auto& windows = windowsListing();
    if (!windows)
        GTEST_SKIP() << "no Windows listing at " << TAVRELLE_WINDOWS_LISTING << " (needs mingw-w64 and Wine)";
    for (const ListingEntry* e : entries()) {
        if (e->value == kMissing) continue;  // reported by PortableLayerDeclaresEveryName
        auto found = windows->find(e->key);
        if (found == windows->end()) {
            ADD_FAILURE() << e->key << " is absent from the Windows listing (made from an older names.txt?)";
            continue;
        }
        EXPECT_EQ(e->value, found->second)
            << e->key << ": portable " << e->value << ", Windows " << found->second << " ("
            << describeDifference(e->value, found->second) << ")";
    }
}

std::string testName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name;
    bool upper = true;
    for (char c : info.param) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(PlatformNames, SectionAgreement, ::testing::ValuesIn(sectionTitles()), testName);

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Names in capitals (with digits and underscores) as they occur in a source text.
std::vector<std::string> capitalNames(const std::string& text) {
    std::vector<std::string> names;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!isNameChar(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && isNameChar(text[end])) ++end;
        const std::string word = text.substr(i, end - i);
        const bool capitals = std::isupper(static_cast<unsigned char>(word[0])) &&
                              std::none_of(word.begin(), word.end(), [](char c) {
                                  return std::islower(static_cast<unsigned char>(c));
                              });
        if (capitals) names.push_back(word);
        i = end;
    }
    return names;
}

// Object-like macros with a replacement ("#define NAME value", not "#define NAME(x) ..." and not
// an empty "#define NAME"), as the portable headers define them.
std::set<std::string> portableMacroNames() {
    std::set<std::string> names;
    const std::filesystem::path dir = std::filesystem::path(TAVRELLE_SOURCE_DIR) / "platform" / "portable";
    // Every interface's folder; the hosts define none of the platform's names.
    using Walk = std::filesystem::recursive_directory_iterator;
    for (auto it = Walk(dir); it != Walk(); ++it) {
        const auto& file = *it;
        if (file.is_directory() && file.path().filename() == "hosts") {
            it.disable_recursion_pending();
            continue;
        }
        if (file.path().extension() != ".h") continue;
        std::istringstream lines(readFile(file.path()));
        for (std::string line; std::getline(lines, line);) {
            const std::size_t hash = line.find_first_not_of(" \t");
            if (hash == std::string::npos || line[hash] != '#') continue;
            std::istringstream words(line.substr(hash + 1));  // "# define" is a define too
            std::string directive, name, rest;
            if (!(words >> directive >> name >> rest) || directive != "define") continue;
            const auto nameEnd = std::find_if_not(name.begin(), name.end(), isNameChar);
            if (nameEnd != name.end()) continue;  // NAME(...): a function-like macro
            const auto found = capitalNames(name);
            if (found.size() == 1 && found[0] == name) names.insert(name);
        }
    }
    return names;
}

// The list must follow the program: every portable constant that the program's own sources name
// is one of the listed names.
TEST(NamesList, CoversEveryPortableConstantTheProgramUses) {
    // Spellings that are no values: a keyword and an alias of a function-like macro.
    const std::set<std::string> notValues = {"CONST", "MAKEINTRESOURCE"};
    const std::set<std::string> portable = portableMacroNames();
    ASSERT_FALSE(portable.empty()) << "no macros found under " << TAVRELLE_SOURCE_DIR << "/platform/portable";
    std::set<std::string> listed;
    for (const ListingEntry& e : portableListing().entries()) listed.insert(e.key);

    const char* programDirs[] = {"shell", "present", "pictures", "scene", "shared", "image", "jpeg"};
    std::set<std::string> unlisted;
    for (const char* dir : programDirs) {
        const std::filesystem::path root = std::filesystem::path(TAVRELLE_SOURCE_DIR) / dir;
        if (!std::filesystem::exists(root)) continue;
        for (const auto& file : std::filesystem::recursive_directory_iterator(root)) {
            const auto ext = file.path().extension();
            if (ext != ".h" && ext != ".cpp") continue;
            for (const std::string& name : capitalNames(readFile(file.path())))
                if (portable.count(name) && !listed.count(name) && !notValues.count(name))
                    unlisted.insert(name);
        }
    }
    std::string names;
    for (const std::string& n : unlisted) names += " " + n;
    EXPECT_TRUE(unlisted.empty()) << "names the program uses that names.txt does not list:" << names;
}

TEST(ListingText, ReadsBackWhatItWrites) {
    Listing listing;
    listing.beginSection("numbers");
    listing.addConstant("A", -5);
    listing.addConstant("B", 0x80000000u);
    listing.addConstant("C", MissingName{});
    listing.addSize("S", std::nullopt);
    listing.addOffset("S", "f", 12);
    const auto values = parseListing(formatListing(listing) + "\r\nnoise\n=x\n");
    const std::map<std::string, std::string> expected = {{"A", "-5"},
                                                         {"B", "2147483648"},
                                                         {"C", "missing"},
                                                         {"sizeof(S)", "missing"},
                                                         {"offsetof(S,f)", "12"}};
    EXPECT_EQ(values, expected);
}

TEST(ListingText, ExplainsASignednessDifference) {
    EXPECT_EQ(describeDifference("-2005532222", "2289435074"), "same 32 bits, different signedness or width");
    EXPECT_EQ(describeDifference("1", "2"), "different value");
    EXPECT_EQ(describeDifference("1", "missing"), "the Windows headers do not declare it");
}

}  // namespace
}  // namespace platform_agreement
