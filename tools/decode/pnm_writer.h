// Binary PPM (P6) and PGM (P5) output written row by row as the decoder delivers the rows, to a
// file or to standard output ("-").
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class PnmWriter {
public:
    PnmWriter() = default;
    PnmWriter(const PnmWriter&) = delete;
    PnmWriter& operator=(const PnmWriter&) = delete;
    ~PnmWriter();

    // Opens `path` ("-": standard output) and writes the header of a width x height picture, grey
    // (P5) or colour (P6). Every call returns false once a write failed, or when there is no memory
    // for the output buffer; error() then says why.
    bool begin(const std::string& path, bool grey, std::int32_t width, std::int32_t height);
    // One decoder row of `width` pixels: a byte each (grey), or R, G, B and a 0 byte each.
    bool writeRow(const std::uint8_t* row);
    // Writes what is held and closes the file.
    bool finish();
    // After a failure: closes the output and removes it when it is a file this writer made.
    void discard();

    const std::string& error() const { return error_; }

private:
    bool flush();
    bool fail(int errorNumber);

    int fd_ = -1;
    bool ownsFd_ = false;
    bool regularFile_ = false;
    std::string path_;
    bool grey_ = false;
    std::int32_t width_ = 0;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t bufferSize_ = 0;
    std::size_t held_ = 0;
    std::string error_;
};
