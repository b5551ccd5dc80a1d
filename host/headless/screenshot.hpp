#pragma once

#include <string>

#include "host/render.hpp"

namespace host {

// Writes the image as an 8-bit RGB PNG; returns false (with `error` set) when the file
// cannot be written.
bool write_png(const Image& image, const std::string& path, std::string& error);

}  // namespace host
