// Writes 8-bit RGBA PNG files: from a surface (screenshots) or from a plain
// RGBA buffer (the data tools' pictures).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kalio {

class ISurface;

// rgba holds width * height pixels, R, G, B, A, rows top-down. False with a
// reason in error when the picture is empty or the file cannot be written.
bool WriteRgbaPng(const std::string& nativePath, int width, int height, const std::vector<uint8_t>& rgba,
                  std::string& error);

// The surface's B, G, R, A turned into R, G, B, A (alpha 255 on a surface
// without alpha).
bool WriteSurfacePng(const ISurface& surface, const std::string& nativePath, std::string& error);

}  // namespace kalio
