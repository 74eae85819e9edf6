// ShellExecuteA "open": the opener's argument vector (one element per argument, nothing
// interpreted by a shell), the scheme added to bare addresses, verbs and failures, and a real
// start of a stand-in opener that records its arguments and is reaped afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/win32.h"

namespace {

namespace fs = std::filesystem;

// Checks opening an address through ShellExecuteA from two sides. Tests on this fixture replace
// the process launcher with a lambda that stores the argument vector in launched and returns
// launchError, so no process starts and a failure can be picked by its errno value. Tests on the
// second fixture leave the launcher alone and put a script named xdg-open on PATH, so a real child
// runs and must be waited for. Launcher and environment belong to the whole process, so each
// fixture undoes its change in TearDown.
class UserShell : public ::testing::Test {
protected:
    void SetUp() override {
        portable::setProcessLauncher([this](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return launchError;
        });
    }
    // The installed lambda holds this, so it has to be replaced before the fixture object goes
    // away; a later launch would otherwise write into a destroyed vector.
    void TearDown() override { portable::setProcessLauncher({}); }
    std::vector<std::vector<std::string>> launched;
    // 0 reports a started process; the failure cases put an errno value here.
    int launchError = 0;
};

// ShellExecuteA returns a number dressed as a handle: above 32 means success, anything up to 32 is
// an error code.
std::intptr_t code(HINSTANCE result) { return reinterpret_cast<std::intptr_t>(result); }

TEST_F(UserShell, AddressArrivesAsOneArgumentWithItsScheme) {
    const char* hostile = "example.org/orv/index.html?vrix9; rm -rf ~ $(touch pwned) `id` a b";
    const std::intptr_t r = code(ShellExecuteA(nullptr, "open", hostile, nullptr, nullptr, SW_SHOWNORMAL));
    EXPECT_GT(r, 32);
    ASSERT_EQ(launched.size(), 1u);
    // Comparing the whole vector also proves the count: a split at a space or semicolon would give
    // more than two elements.
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", std::string("http://") + hostile}));
}

TEST_F(UserShell, SchemeIsAddedOnlyToBareAddresses) {
    // The awkward row is host:8080/page: it has a colon, as mailto: has, yet counts as bare
    // because a port follows. An absolute path goes through without a scheme.
    const struct {
        const char* given;
        const char* opened;
    } cases[] = {
        {"example.org/x", "http://example.org/x"},
        {"host:8080/page", "http://host:8080/page"},
        {"https://example.org/", "https://example.org/"},
        {"ftp://files.example.org", "ftp://files.example.org"},
        {"mailto:someone@example.org", "mailto:someone@example.org"},
        {"/home/user/page.html", "/home/user/page.html"},
    };
    for (const auto& c : cases) EXPECT_EQ(portable::addressForOpener(c.given), c.opened) << c.given;
}

TEST_F(UserShell, VerbsFilesAndLaunchFailuresGiveShellErrors) {
    EXPECT_GT(code(ShellExecuteA(nullptr, nullptr, "example.org", nullptr, nullptr, SW_SHOWNORMAL)), 32)
        << "no verb means open";
    EXPECT_GT(code(ShellExecuteA(nullptr, "OPEN", "example.org", nullptr, nullptr, SW_SHOWNORMAL)), 32);
    EXPECT_EQ(code(ShellExecuteA(nullptr, "edit", "example.org", nullptr, nullptr, SW_SHOWNORMAL)), SE_ERR_NOASSOC);
    EXPECT_EQ(code(ShellExecuteA(nullptr, "open", "", nullptr, nullptr, SW_SHOWNORMAL)), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(code(ShellExecuteA(nullptr, "open", nullptr, nullptr, nullptr, SW_SHOWNORMAL)), ERROR_FILE_NOT_FOUND);
    // The two accepted calls above, with the null verb and with "OPEN", make the 2; the wrong verb
    // and the empty and null files must fail before the launcher is reached.
    EXPECT_EQ(launched.size(), 2u) << "refused requests start nothing";

    const struct {
        int error;
        std::intptr_t result;
    } failures[] = {{ENOENT, SE_ERR_NOASSOC}, {ENOMEM, SE_ERR_OOM}, {EACCES, SE_ERR_ACCESSDENIED}};
    for (const auto& f : failures) {
        // The launcher still records the call but returns this error, so each row tests just the
        // mapping, such as ENOMEM to SE_ERR_OOM.
        launchError = f.error;
        EXPECT_EQ(code(ShellExecuteA(nullptr, "open", "example.org", nullptr, nullptr, SW_SHOWNORMAL)), f.result)
            << f.error;
    }
}

// A stand-in opener on PATH that writes its arguments, one per line, to a file.
class UserShellOpener : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tavrelle-shell-" + std::to_string(::getpid()));
        // The process id keeps parallel runs apart, but ids are reused, so a folder left by an
        // earlier run is cleared first.
        fs::remove_all(dir);
        fs::create_directories(dir / "bin");
        const fs::path script = dir / "bin" / "xdg-open";
        // The stream is a temporary that closes at the end of this statement, so the script is
        // fully written before anything runs it. The script writes to a .tmp name and then
        // renames, so the args file appears with its content complete.
        std::ofstream(script) << "#!/bin/sh\n"
                                 "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$TAVRELLE_ARGS.tmp\"\n"
                                 "/bin/mv \"$TAVRELLE_ARGS.tmp\" \"$TAVRELLE_ARGS\"\n";  // PATH holds only this folder
        fs::permissions(script, fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        ::setenv("PATH", (dir / "bin").c_str(), 1);
        ::setenv("TAVRELLE_ARGS", (dir / "args").c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", savedPath.c_str(), 1);
        ::unsetenv("TAVRELLE_ARGS");
        fs::remove_all(dir);
    }
    // Bounded wait for the child: a hung opener fails the test instead of hanging it.
    template <typename Done>
    bool waitFor(Done done) {
        // 500 tries with 10 ms between them give the child about five seconds.
        for (int i = 0; i < 500; ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    fs::path dir;
    std::string savedPath;
};

TEST_F(UserShellOpener, OpenerGetsTheAddressVerbatimAndIsReaped) {
    // If a shell read this text, the semicolon and the $( ) would each create a file of their own,
    // so the two checks below tell which form was interpreted.
    const std::string address = "example.org/a b;touch " + (dir / "semicolon").string() + " $(touch " +
                                (dir / "substitution").string() + ")";
    ASSERT_GT(code(ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL)), 32);
    // Existence is enough to wait for, because the script renames its finished output into place.
    ASSERT_TRUE(waitFor([&] { return fs::exists(dir / "args"); }));
    std::ifstream in(dir / "args");
    std::stringstream all;
    all << in.rdbuf();
    EXPECT_EQ(all.str(), "http://" + address + "\n") << "one argument, unchanged";
    EXPECT_FALSE(fs::exists(dir / "semicolon"));
    EXPECT_FALSE(fs::exists(dir / "substitution"));

    // The child may still be exiting after it has renamed the file, so reaping is repeated until
    // no launched process remains.
    ASSERT_TRUE(waitFor([] { return portable::reapLaunchedProcesses() == 0; }));
    int status = 0;
    errno = 0;
    // -1 asks about any child. A running child would give 0 and an unreaped one its process id; -1
    // with ECHILD means there is none.
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD) << "no child left behind, not even a zombie";
}

TEST_F(UserShellOpener, MissingOpenerIsNoAssociation) {
    // PATH holds this one folder, so with the script gone an xdg-open installed on the machine
    // cannot be found instead.
    fs::remove(dir / "bin" / "xdg-open");
    EXPECT_EQ(code(ShellExecuteA(nullptr, "open", "example.org", nullptr, nullptr, SW_SHOWNORMAL)), SE_ERR_NOASSOC);
}

}  // namespace
