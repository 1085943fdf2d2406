// Writes baseline JPEG files of quality 100: from a surface (the game's
// screenshots) or from plain RGB rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kalio {

class ISurface;

// rgb holds width * height pixels, R, G, B, rows top-down. False when the
// file cannot be written; a file begun is then removed.
bool WriteRgbJpeg(const std::string& nativePath, int width, int height, const std::vector<uint8_t>& rgb);

// The surface's B, G, R (its alpha is dropped). False for an empty surface.
bool WriteSurfaceJpeg(const ISurface& surface, const std::string& nativePath);

}  // namespace kalio
