#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/render.hpp"

namespace host {

// The image as the bytes of an 8-bit RGB PNG file. Throws std::runtime_error when the
// encoder fails (it runs out of memory).
std::vector<std::uint8_t> encode_png(const Image& image);

// Writes the image as an 8-bit RGB PNG, whole or not at all (see write_output_file); returns
// false (with `error` set to one line naming the path) when the file cannot be written.
bool write_png(const Image& image, const std::string& path, std::string& error);

}  // namespace host
