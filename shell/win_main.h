// The program's entry: on Windows the process entry itself; on other systems the portable
// entry calls it after installing a host and the resource table.
#pragma once

#include "platform/win32.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);
