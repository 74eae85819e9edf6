// Win32 shell names of the portable layer: ShellExecuteA.
//
// ShellExecuteA with the verb "open" (or no verb) hands the file or address to the desktop's
// opener, `xdg-open`, started directly with an argument vector (never through a command
// interpreter) and not waited for; an address without a scheme gets "http://" in front, a path
// starting with '/' stays as it is. Parameters and the directory are not used for opening.
// Result, as on Windows: a value above 32 on success; SE_ERR_NOASSOC for another verb or when no
// opener can be started, ERROR_FILE_NOT_FOUND for a missing file name, SE_ERR_OOM when the
// process cannot be created for lack of resources.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/portable/types.h"

#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_BAD_FORMAT 11L
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_SHARE 26
#define SE_ERR_ASSOCINCOMPLETE 27
#define SE_ERR_DDETIMEOUT 28
#define SE_ERR_DDEFAIL 29
#define SE_ERR_DDEBUSY 30
#define SE_ERR_NOASSOC 31
#define SE_ERR_DLLNOTFOUND 32

HINSTANCE WINAPI ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                               INT showCommand);

namespace portable {

// Starts a program with an argument vector (argv[0] is the program, looked up on PATH) and does
// not wait for it. Returns 0 when it started, else an errno value.
using ProcessLauncher = std::function<int(const std::vector<std::string>& argv)>;

// Replaces the launcher (tests watch the argument vector without starting anything); an empty
// function puts the real one back.
void setProcessLauncher(ProcessLauncher launcher);

// The real launcher: posix_spawnp, remembering the child so that reapLaunchedProcesses collects it.
int spawnDetached(const std::vector<std::string>& argv);

// Collects every started child that has ended, so none stays behind as a zombie. Called by each
// ShellExecuteA and by the message loop's pump; returns how many are still running.
int reapLaunchedProcesses();

// The address handed to the opener: "http://" in front of an address without a scheme.
std::string addressForOpener(const std::string& file);

}  // namespace portable
