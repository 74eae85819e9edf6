// Files the picture store tests read: the corpus of test JPEGs and the program's own pictures.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::string corpusFile(const std::string& name) { return std::string(TAVRELLE_JPEG_CORPUS) + "/" + name; }
inline std::string pictureSource(const std::string& name) {
    return std::string(TAVRELLE_RESOURCES_SOURCE_DIR) + "/" + name;
}

// The file's bytes; empty when it cannot be read.
inline std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

