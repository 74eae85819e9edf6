// A listing of platform names and their values, made by compiling names.txt against one set of
// platform headers. Each entry is one line "key=value" in the text form: constants list their
// integer value in decimal (or "pointer N" for handle and resource-name constants), structures
// their size and field offsets, basic types their size and signedness, interface identifiers their
// braced form. Names the headers do not declare have the value "missing".
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform_agreement {

inline constexpr std::string_view kMissing = "missing";

// Stand-ins of names the headers lack (see the generated collectListing).
struct MissingName {};
struct MissingType {};

struct ListingEntry {
    std::string section;
    std::string key;  // NAME, sizeof(T), offsetof(T,field), type(T) or guid(NAME)
    std::string value;
};

// Text of one 128-bit identifier: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
std::string formatGuid(std::uint32_t data1, std::uint16_t data2, std::uint16_t data3,
                       const unsigned char* data4);
std::string formatSigned(long long value);
std::string formatUnsigned(unsigned long long value);

class Listing {
  public:
    void beginSection(std::string title) { section_ = std::move(title); }

    template <class V>
    void addConstant(std::string_view name, const V& value) {
        add(std::string(name), constantText(value));
    }
    void addSize(std::string_view type, std::optional<std::size_t> size);
    void addOffset(std::string_view type, std::string_view field, std::optional<std::size_t> offset);
    void addType(std::string_view type, std::string description) {
        add("type(" + std::string(type) + ")", description);
    }

    template <class G>
    void addGuid(std::string_view name, const G& guid) {
        std::string key = "guid(" + std::string(name) + ")";
        if constexpr (std::is_same_v<G, MissingName>) {
            add(key, std::string(kMissing));
        } else {
            const auto* bytes = reinterpret_cast<const unsigned char*>(guid.Data4);
            add(key, formatGuid(guid.Data1, guid.Data2, guid.Data3, bytes));
        }
    }

    const std::vector<ListingEntry>& entries() const { return entries_; }

  private:
    template <class V>
    static std::string constantText(const V& value) {
        if constexpr (std::is_same_v<V, MissingName>) {
            return std::string(kMissing);
        } else if constexpr (std::is_enum_v<V>) {
            return constantText(static_cast<std::underlying_type_t<V>>(value));
        } else if constexpr (std::is_integral_v<V> && std::is_signed_v<V>) {
            return formatSigned(static_cast<long long>(value));
        } else if constexpr (std::is_integral_v<V>) {
            return formatUnsigned(static_cast<unsigned long long>(value));
        } else if constexpr (std::is_pointer_v<V>) {
            return "pointer " + formatUnsigned(reinterpret_cast<std::uintptr_t>(value));
        } else {
            return "not a number";
        }
    }
    void add(std::string key, std::string value);

    std::string section_;
    std::vector<ListingEntry> entries_;
};

template <class T>
std::optional<std::size_t> sizeOf() {
    if constexpr (std::is_base_of_v<MissingType, T>)
        return std::nullopt;
    else
        return sizeof(T);
}

// "size N" and, for integer types, "signed" or "unsigned"; "missing" for an undeclared type.
template <class T>
std::string describeType() {
    if constexpr (std::is_base_of_v<MissingType, T>) {
        return std::string(kMissing);
    } else {
        std::string text = "size " + formatUnsigned(sizeof(T));
        if constexpr (std::is_integral_v<T>) text += std::is_signed_v<T> ? " signed" : " unsigned";
        return text;
    }
}

// Every name of names.txt, read against the platform headers the generated sources were compiled
// with: the constants and identifiers, then the types and structure layouts.
void collectConstants(Listing& out);
void collectLayouts(Listing& out);
void collectListing(Listing& out);

// The text form, one "key=value" line per entry.
std::string formatListing(const Listing& listing);

// Reads the text form back (carriage returns and blank lines ignored); key -> value.
std::map<std::string, std::string> parseListing(std::string_view text);

}  // namespace platform_agreement
