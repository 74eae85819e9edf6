// ShellExecuteA "open": the desktop's opener started directly with an argument vector, never
// through a command interpreter, and never waited for; its children are collected afterwards
// so that none stays a zombie.
#include "platform/portable/opener/shell_execute.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <new>

extern char** environ;

namespace portable {

namespace {

constexpr const char* opener = "xdg-open";
constexpr std::uintptr_t startedResult = 42;  // any value above 32 means success

std::vector<pid_t>& launchedChildren() {
    static std::vector<pid_t> children;
    return children;
}

ProcessLauncher& installedLauncher() {
    static ProcessLauncher launcher;
    return launcher;
}

bool sameWord(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

// A scheme is letters, digits, '+', '-' and '.' after a first letter, then "://"; "mailto:" has no slashes.
bool hasScheme(const std::string& address) {
    if (address.empty() || !std::isalpha(static_cast<unsigned char>(address[0]))) return false;
    std::size_t i = 1;
    while (i < address.size() && (std::isalnum(static_cast<unsigned char>(address[i])) || address[i] == '+' ||
                                  address[i] == '-' || address[i] == '.'))
        ++i;
    if (i >= address.size() || address[i] != ':') return false;
    if (address.compare(i, 3, "://") == 0) return true;
    return sameWord(address.substr(0, i).c_str(), "mailto");
}

HINSTANCE result(std::uintptr_t value) { return reinterpret_cast<HINSTANCE>(value); }

}  // namespace

std::string addressForOpener(const std::string& file) {
    if (file.empty() || file[0] == '/' || hasScheme(file)) return file;
    return "http://" + file;
}

int spawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return EINVAL;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    reapLaunchedProcesses();
    // Room for the child first, so that a started child is always collected later.
    launchedChildren().reserve(launchedChildren().size() + 1);
    pid_t child = 0;
    const int status = posix_spawnp(&child, args[0], nullptr, nullptr, args.data(), environ);
    if (status != 0) return status;
    launchedChildren().push_back(child);
    return 0;
}

int reapLaunchedProcesses() {
    auto& children = launchedChildren();
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [](pid_t child) {
                                      int status = 0;
                                      const pid_t r = waitpid(child, &status, WNOHANG);
                                      // Ended (r == child) or not ours any more (r < 0): forget it.
                                      return r == child || (r < 0 && errno == ECHILD);
                                  }),
                   children.end());
    return static_cast<int>(children.size());
}

void setProcessLauncher(ProcessLauncher launcher) { installedLauncher() = std::move(launcher); }

}  // namespace portable

HINSTANCE WINAPI ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, INT) {
    using namespace portable;
    reapLaunchedProcesses();
    if (verb && *verb && !sameWord(verb, "open")) return result(SE_ERR_NOASSOC);
    if (!file || !*file) return result(ERROR_FILE_NOT_FOUND);

    int error = 0;
    try {
        const std::vector<std::string> argv{opener, addressForOpener(file)};
        const ProcessLauncher& launcher = installedLauncher();
        error = launcher ? launcher(argv) : spawnDetached(argv);
    } catch (const std::bad_alloc&) {
        error = ENOMEM;
    }
    switch (error) {
        case 0: return result(startedResult);
        case ENOMEM:
        case EAGAIN: return result(SE_ERR_OOM);
        case EACCES: return result(SE_ERR_ACCESSDENIED);
        default: return result(SE_ERR_NOASSOC);  // no opener could be started
    }
}
