// Reading the program's own embedded data resources: a read-only view of one, or a heap copy.
#pragma once

#include <cstdint>

// Looks up resource (id, type) in the program's own module. On success hands back the module's
// read-only bytes and their count; otherwise null and 0, and false.
bool findResourceData(std::int32_t id, const char* typeName, const std::uint8_t*& data, std::int32_t& size);

// Copies resource (id, type) into a new heap buffer of exactly its size (the caller owns it and
// frees it with delete[]). When the resource is missing the buffer is left untouched and size is 0.
bool loadScrambledResource(std::int32_t id, const char* typeName, std::uint8_t*& buffer, std::int32_t& size);
