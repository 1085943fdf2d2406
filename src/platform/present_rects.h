// What a presenter copies to the screen for a frame: the parts that changed
// since the frame shown last, or everything when what is shown is not that
// frame. Both presenters decide with this one function.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/platform.h"

namespace kalio::platform {

// Past this many rectangles their bounding box is copied instead: one copy
// of a larger area costs less than many small ones.
inline constexpr size_t kMaxUploadRects = 64;

// The rectangles of a width x height frame to copy when `changed` (frame
// pixels, in any order) are what differs from the frame shown last: each
// clipped to the frame, the empty ones dropped. `whole` means what is shown
// is not the last frame (nothing yet, another size, a rebuilt texture, the
// overlay drawn over it, a window shown again), so the whole frame goes.
// Empty: nothing to show, the picture on the screen is still right.
std::vector<PresentRect> RectsToUpload(int width, int height, const std::vector<PresentRect>& changed,
                                       bool whole);

}  // namespace kalio::platform
