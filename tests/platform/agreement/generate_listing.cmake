# Turns names.txt into the C++ sources of collectConstants and collectLayouts (listing.h): one entry
# per line of the list, each reading the name as the platform headers in use declare it. A name that
# these headers do not declare reads a stand-in from namespace agreement_fallback and lists as
# missing. Constants and types go to separate sources so that a stand-in type can never meet a
# macro expansion that names the real type.
# Usage: cmake -DNAMES=names.txt -DOUTPUT_CONSTANTS=a.cpp -DOUTPUT_LAYOUTS=b.cpp -P generate_listing.cmake
if(NOT NAMES OR NOT OUTPUT_CONSTANTS OR NOT OUTPUT_LAYOUTS)
  message(FATAL_ERROR "generate_listing.cmake needs -DNAMES=<list> -DOUTPUT_CONSTANTS=<source> -DOUTPUT_LAYOUTS=<source>")
endif()
file(STRINGS ${NAMES} lines ENCODING UTF-8)

set(value_body "")
set(type_body "")
set(section "")
set(seen_values "")
set(seen_types "")
set(line_number 0)
foreach(line IN LISTS lines)
  math(EXPR line_number "${line_number} + 1")
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  if(line MATCHES "^\\[(.+)\\]$")
    set(section "    out.beginSection(\"${CMAKE_MATCH_1}\");\n")
    string(APPEND value_body "${section}")
    string(APPEND type_body "${section}")
  elseif(line MATCHES "^type ([A-Za-z_][A-Za-z0-9_]*)$")
    set(type ${CMAKE_MATCH_1})
    list(APPEND seen_types ${type})
    string(APPEND type_body "    out.addType(\"${type}\", describeType<::${type}>());\n")
  elseif(line MATCHES "^sizeof ([A-Za-z_][A-Za-z0-9_]*)$")
    set(type ${CMAKE_MATCH_1})
    list(APPEND seen_types ${type})
    string(APPEND type_body "    out.addSize(\"${type}\", sizeOf<::${type}>());\n")
  elseif(line MATCHES "^offsetof ([A-Za-z_][A-Za-z0-9_]*) ([A-Za-z_][A-Za-z0-9_]*)$")
    set(type ${CMAKE_MATCH_1})
    set(field ${CMAKE_MATCH_2})
    list(APPEND seen_types ${type})
    string(APPEND type_body
      "    out.addOffset(\"${type}\", \"${field}\", []<class T>(T*) -> std::optional<std::size_t> {\n"
      "        if constexpr (requires(T t) { t.${field}; }) return offsetof(T, ${field}); else return std::nullopt;\n"
      "    }(static_cast<::${type}*>(nullptr)));\n")
  elseif(line MATCHES "^guid ([A-Za-z_][A-Za-z0-9_]*)$")
    set(name ${CMAKE_MATCH_1})
    list(APPEND seen_values ${name})
    string(APPEND value_body "    out.addGuid(\"${name}\", ::${name});\n")
  elseif(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)$")
    set(name ${CMAKE_MATCH_1})
    list(APPEND seen_values ${name})
    string(APPEND value_body "#ifdef ${name}\n    out.addConstant(\"${name}\", ${name});\n#else\n"
                       "    out.addConstant(\"${name}\", ::${name});\n#endif\n")
  else()
    message(FATAL_ERROR "${NAMES}:${line_number}: cannot read '${line}'")
  endif()
endforeach()

list(REMOVE_DUPLICATES seen_values)
list(REMOVE_DUPLICATES seen_types)
set(value_fallbacks "")
set(type_fallbacks "")
foreach(name IN LISTS seen_values)
  string(APPEND value_fallbacks "#ifndef ${name}\ninline constexpr MissingName ${name}{};\n#endif\n")
endforeach()
foreach(type IN LISTS seen_types)
  string(APPEND type_fallbacks "#ifndef ${type}\nstruct ${type} : MissingType {};\n#endif\n")
endforeach()

# write_listing_source(FILE FUNCTION FALLBACKS BODY)
function(write_listing_source file function fallbacks body)
  set(source "// Generated from names.txt by generate_listing.cmake; edit the list, not this file.
#include \"platform/win32.h\"
#include \"tests/platform/agreement/listing.h\"

#include <cstddef>
#include <optional>

// Stand-ins for the names the headers do not declare. The listing reads every name as ::NAME:
// qualified lookup finds the headers' own declaration in the global namespace first and looks
// into this namespace (through the using-directive) only when there is none.
namespace agreement_fallback {
using platform_agreement::MissingName;
using platform_agreement::MissingType;
${fallbacks}}  // namespace agreement_fallback
using namespace agreement_fallback;

void platform_agreement::${function}(Listing& out) {
${body}}
")
  file(WRITE ${file}.tmp "${source}")
  file(COPY_FILE ${file}.tmp ${file} ONLY_IF_DIFFERENT)
  file(REMOVE ${file}.tmp)
endfunction()

write_listing_source(${OUTPUT_CONSTANTS} collectConstants "${value_fallbacks}" "${value_body}")
write_listing_source(${OUTPUT_LAYOUTS} collectLayouts "${type_fallbacks}" "${type_body}")
