/*
 * Gathers names and values in the order they are added and converts them to text and back. The add
 * methods build a key and pass it to add, which files it under the section begun last, so a
 * section must be begun before its entries. The text form drops the sections, and parsing yields a
 * map sorted by key.
 */
#include "tests/platform/agreement/listing.h"

#include <cstdio>

namespace platform_agreement {

std::string formatSigned(long long value) {
    return std::to_string(value);
}

std::string formatUnsigned(unsigned long long value) {
    return std::to_string(value);
}

std::string formatGuid(std::uint32_t data1, std::uint16_t data2, std::uint16_t data3,
                       const unsigned char* data4) {
    // The text is 38 characters, 36 of digits and hyphens plus two braces, so 40 bytes also hold
    // the terminator.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(data1), static_cast<unsigned>(data2), static_cast<unsigned>(data3),
                  data4[0], data4[1], data4[2], data4[3], data4[4], data4[5], data4[6], data4[7]);
    return text;
}

void Listing::addSize(std::string_view type, std::optional<std::size_t> size) {
    add("sizeof(" + std::string(type) + ")", size ? formatUnsigned(*size) : std::string(kMissing));
}

void Listing::addOffset(std::string_view type, std::string_view field, std::optional<std::size_t> offset) {
    add("offsetof(" + std::string(type) + "," + std::string(field) + ")",
        offset ? formatUnsigned(*offset) : std::string(kMissing));
}

void Listing::add(std::string key, std::string value) {
    entries_.push_back(ListingEntry{section_, std::move(key), std::move(value)});
}

void collectListing(Listing& out) {
    collectConstants(out);
    collectLayouts(out);
}

std::string formatListing(const Listing& listing) {
    std::string text;
    for (const ListingEntry& e : listing.entries()) text += e.key + "=" + e.value + "\n";
    return text;
}

std::map<std::string, std::string> parseListing(std::string_view text) {
    std::map<std::string, std::string> values;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        std::size_t eq = line.find('=');
        // Lines without a key are skipped, so stray output does not spoil a listing.
        if (eq == std::string_view::npos || eq == 0) continue;
        // The first '=' splits the line, so a value may contain more of them. For a repeated key,
        // emplace keeps the first value.
        values.emplace(std::string(line.substr(0, eq)), std::string(line.substr(eq + 1)));
    }
    return values;
}

}  // namespace platform_agreement
