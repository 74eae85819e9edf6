// Reading tavrelle-decode's input whole, from a file or from standard input ("-").
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The input's name in messages: the path, or "standard input" for "-".
std::string inputName(const std::string& path);

// The input's bytes. Their memory is asked for without exceptions, so that an input too large for
// the memory there is ends as an input problem with its reason, even where the runtime had no
// room to set aside for throwing.
struct InputBytes {
    std::unique_ptr<std::uint8_t[]> held;
    std::size_t size = 0;
    std::size_t capacity = 0;

    // Never null: the decoder reads an empty input as an empty buffer, not as a missing source.
    const std::uint8_t* data() const;
};

// Reads every byte of `path` ("-": standard input) in as few reads as its size allows. False with
// the system's reason in `why` when it cannot be opened or read, is a directory, holds more than
// the decoder takes (2^31 - 1 bytes), or there is no memory to hold it.
bool readWholeInput(const std::string& path, InputBytes& bytes, std::string& why);
