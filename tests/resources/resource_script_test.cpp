// The resource script reader of tavrelle-rcgen: the preprocessor subset, the string escapes, the
// statements the program's script uses, and the errors it reports with their place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "script_lexer.h"
#include "script_parser.h"
#include "script_preprocessor.h"

namespace {

namespace fs = std::filesystem;

// Runs script text through the preprocessor, the tokenizer and the parser, then checks the parsed
// script or the error text. Each test gets a temporary directory that serves as the search path
// for includes and for resource files, so a file the script names must be written there before the
// script is read. A stage that reports an error ends the run, and an empty string means that the
// three succeeded. The directory is deleted after the test, so paths kept in a parsed script are
// good only while it runs.
class ResourceScriptReader : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so tests of one run do not see each other's files.
        dir = fs::temp_directory_path() /
              ("rcgen-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string write(const std::string& name, const std::string& text) {
        const fs::path p = dir / name;
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is returned. Binary mode keeps the line ends as given.
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }

    // Runs the three stages; the first error found, or empty.
    std::string read(const std::string& text, ResourceScript& script) {
        const std::string path = write("test.rc", text);
        // RC_INVOKED is what a resource compiler defines, so headers shared with C++ can hide
        // their C++ parts from it.
        const PreprocessedScript pre = preprocessScript(path, {dir.string()}, {{"RC_INVOKED", "1"}});
        if (!pre.error.empty()) return pre.error;
        const ScriptTokens tokens = tokenizeScript(pre);
        if (!tokens.error.empty()) return tokens.error;
        const ParsedScript parsed = parseScript(tokens.tokens, {dir.string()});
        // Copied even when the parser reports an error; an error in an earlier stage leaves the
        // caller's script untouched.
        script = parsed.script;
        return parsed.error;
    }

    fs::path dir;
};

TEST_F(ResourceScriptReader, ExpandsIncludedMacrosAndHonoursConditionals) {
    // The plain sentence under #ifndef is the probe: if that branch were kept, it would reach the
    // parser and the read would not return an empty error.
    write("texts.h",
          "#pragma once\n"
          "#define LABEL \"MORVENWORKS\"\n"
          "#ifndef RC_INVOKED\n"
          "this line is C++ only and would not parse\n"
          "#endif\n"
          "#define BUTTON_ID 1004\n");
    ResourceScript s;
    ASSERT_EQ(read("#include \"texts.h\"\n"
                   "/* a block comment\n over two lines */\n"
                   "7 DIALOG 0, 0, 10, 20 // trailing comment\n"
                   "#ifdef NOT_DEFINED\n"
                   "STYLE 0x1\n"
                   "#else\n"
                   "STYLE 0x80000000 | 0x00C00000\n"
                   "#endif\n"
                   "BEGIN\n"
                   "  DEFPUSHBUTTON LABEL, BUTTON_ID, 1, 2, 3, 4\n"
                   "END\n",
                   s),
              "");
    ASSERT_EQ(s.dialogs.size(), 1u);
    // 0x80000000 | 0x00C00000 gives 0x80C00000, so both the #else branch and the | operator are
    // checked; the skipped branch would have left 0x1.
    EXPECT_EQ(s.dialogs[0].style, 0x80C00000u);
    ASSERT_EQ(s.dialogs[0].controls.size(), 1u);
    EXPECT_EQ(s.dialogs[0].controls[0].text, "MORVENWORKS");
    EXPECT_EQ(s.dialogs[0].controls[0].id, 1004);
}

TEST_F(ResourceScriptReader, DecodesStringEscapes) {
    struct Case {
        const char* literal;
        std::string text;
    };
    // A doubled quote inside a literal stands for one quote. \101 is octal for 65, 'A', and \x42
    // is hexadecimal for 66, 'B'. The last case keeps the comment remover out of quoted text.
    const Case cases[] = {
        {R"("E&xit\tAlt+X")", "E&xit\tAlt+X"},
        {R"("say ""hi""")", "say \"hi\""},
        {R"("back\\slash")", "back\\slash"},
        {R"("\101\x42")", "AB"},
        {R"("/* not a comment */")", "/* not a comment */"},
    };
    for (const auto& c : cases) {
        ResourceScript s;
        ASSERT_EQ(read(std::string("1 MENU BEGIN MENUITEM ") + c.literal + ", 5 END\n", s), "") << c.literal;
        // at() throws when no menu was parsed, so the plain index on the next line is in range.
        ASSERT_EQ(s.menus.at(0).items.size(), 1u);
        EXPECT_EQ(s.menus[0].items[0].text, c.text) << c.literal;
    }
}

TEST_F(ResourceScriptReader, ReadsAcceleratorKeysAndOptions) {
    ResourceScript s;
    ASSERT_EQ(read("3 ACCELERATORS\nBEGIN\n"
                   "  27, 1001, VIRTKEY, NOINVERT\n"
                   "  \"x\", 1002, VIRTKEY, ALT, SHIFT, CONTROL\n"
                   "  \"^C\", 1003\n"
                   "END\n",
                   s),
              "");
    const auto& e = s.acceleratorTables.at(0).entries;
    ASSERT_EQ(e.size(), 3u);
    // VIRTKEY 0x01 and NOINVERT 0x02 add up to 0x03.
    EXPECT_EQ(e[0].flags, 0x03);
    EXPECT_EQ(e[0].key, 27);
    // VIRTKEY 0x01, SHIFT 0x04, CONTROL 0x08 and ALT 0x10 add up to 0x1D.
    EXPECT_EQ(e[1].flags, 0x1D);
    EXPECT_EQ(e[1].key, 'X');  // a virtual key named by a letter is its capital
    EXPECT_EQ(e[2].flags, 0x00);
    // A caret names a control character: 'C' is 67, less 64 gives 3. Without VIRTKEY the key is a
    // character code, so no flag is set.
    EXPECT_EQ(e[2].key, 3);
    EXPECT_EQ(e[2].command, 1003);
}

TEST_F(ResourceScriptReader, NestsPopupsAndFindsFileResources) {
    // The file must exist first, because the parser refuses a resource whose file it cannot find.
    write("blob.bin", "abc");
    ResourceScript s;
    ASSERT_EQ(read("2 MENU BEGIN POPUP \"&A\" BEGIN POPUP \"&B\" BEGIN MENUITEM \"c\", 9 END MENUITEM SEPARATOR END END\n"
                   "5 ICON \"blob.bin\"\n"
                   "6 MYTYPE DISCARDABLE \"blob.bin\"\n",
                   s),
              "");
    using K = ScriptMenuItem::Kind;
    std::vector<K> kinds;
    for (const auto& item : s.menus.at(0).items) kinds.push_back(item.kind);
    // The separator comes after the first PopupEnd, so it belongs to the outer popup; nesting
    // shows only in this order.
    EXPECT_EQ(kinds, (std::vector<K>{K::PopupBegin, K::PopupBegin, K::Item, K::PopupEnd, K::Separator, K::PopupEnd}));
    ASSERT_EQ(s.icons.size(), 1u);
    ASSERT_EQ(s.data.size(), 1u);
    // A type that is not built in is kept by its name in the general data list, and the
    // DISCARDABLE option before the file name is accepted.
    EXPECT_EQ(s.data[0].type, "MYTYPE");
    EXPECT_EQ(s.data[0].id, 6u);
    EXPECT_EQ(fs::path(s.data[0].path).filename(), "blob.bin");
}

TEST_F(ResourceScriptReader, ReportsErrorsWithFileAndLine) {
    struct Case {
        const char* script;
        const char* where;    // expected "file:line" suffix of the place
        const char* message;  // expected part of the message
    };
    const Case cases[] = {
        {"1 MENU\nBEGIN\n  MENUITEM \"a\"\n", "test.rc:3", "expected ','"},
        {"\n\n7 JPGDATA \"missing.jpg\"\n", "test.rc:3", "cannot find the file"},
        {"1 DIALOG 0, 0, 1, 1\nBEGIN\n  LISTBOX \"x\", 1, 0, 0, 1, 1\nEND\n", "test.rc:3", "unsupported control"},
        {"#include \"nowhere.h\"\n", "test.rc:1", "cannot find include"},
        {"#ifdef X\n", "test.rc:1", "missing #endif"},
        {"#if 1\n#endif\n", "test.rc:1", "unsupported directive"},
        {"1 MENU BEGIN MENUITEM \"open\n", "test.rc:1", "unterminated string"},
        {"70000 ICON \"x\"\n", "test.rc:1", "16 bits"},
        {"NAME ICON \"x\"\n", "test.rc:1", "numeric resource id"},
        {"1 ACCELERATORS BEGIN 27, 1, WINKEY END\n", "test.rc:1", "unknown accelerator option"},
        {"1 MENU BEGIN MENUITEM \"a\", 0x1FFFFFFFF END\n", "test.rc:1", "out of range"},
    };
    for (const auto& c : cases) {
        ResourceScript s;
        const std::string error = read(c.script, s);
        // Searching for parts leaves the directory and the remaining wording free. A script
        // accepted by mistake returns an empty error, which fails both checks.
        EXPECT_NE(error.find(c.where), std::string::npos) << c.script << " -> " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.script << " -> " << error;
    }
}

// Expansion has to notice the cycle and report it; simply replacing LOOP again and again would
// never end.
TEST_F(ResourceScriptReader, RefusesAMacroThatNamesItself) {
    ResourceScript s;
    const std::string error = read("#define LOOP LOOP\n1 MENU BEGIN MENUITEM \"a\", LOOP END\n", s);
    EXPECT_NE(error.find("expands into itself"), std::string::npos) << error;
}

}  // namespace
