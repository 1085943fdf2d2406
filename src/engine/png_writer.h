// Writes a surface as an 8-bit RGBA PNG file.
#pragma once

#include <string>

namespace kalio {

class ISurface;

// False with a reason in error when the file cannot be written.
bool WriteSurfacePng(const ISurface& surface, const std::string& nativePath, std::string& error);

}  // namespace kalio
