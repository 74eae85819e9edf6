// The resource table of this program for the portable layer, generated at build time from
// resources/tavrelle.rc. The portable entry installs it with portable::installResourceTable
// before WinMain; on Windows the same script is compiled into the executable instead.
#pragma once

#include "platform/portable/resources/resource_table.h"

const portable::ResourceTable& embeddedResourceTable();
