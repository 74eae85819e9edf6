// Reading tavrelle-decode's input whole, from a file or from standard input ("-").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The input's name in messages: the path, or "standard input" for "-".
std::string inputName(const std::string& path);

// Reads every byte of `path` ("-": standard input) in as few reads as its size allows. False with
// the system's reason in `why` when it cannot be opened or read, is a directory, or holds more
// than the decoder takes (2^31 - 1 bytes).
bool readWholeInput(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& why);
