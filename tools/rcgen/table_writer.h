// Writes the C++ source that defines a program's resource table from a parsed resource script.
#pragma once

#include <ostream>
#include <string>

#include "resource_script.h"

// Emits a source that includes `header` and defines `const portable::ResourceTable& function()`.
// Files named by icons and data resources are embedded as byte arrays; false with `error` set
// when one cannot be read.
bool writeResourceTable(const ResourceScript& script, const std::string& header, const std::string& function,
                        std::ostream& out, std::string& error);
