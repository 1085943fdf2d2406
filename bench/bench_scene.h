// What the screen-frame benchmark needs to run a widget tree without a game
// screen: an image resource held in memory (also usable as a fixed-advance
// font), an engine that serves resources by name and answers everything else
// with nothing, and a screen owner that runs frames and paints either by
// dirty rectangles or in full.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/bitmap_font.h"
#include "engine/engine_interfaces.h"
#include "engine/resource_interfaces.h"
#include "engine/sounds.h"
#include "engine/surface.h"
#include "support/memory_resources.h"
#include "support/scene_owner.h"
#include "widgets/text_widget.h"
#include "widgets/widget_classes.h"

namespace kalio::bench {

using TMemoryImage = testing_support::TMemoryImage;
using TBenchEngine = testing_support::TNullEngine;

// Owns the window group the way a game screen does: frames update the tree
// and collect the rectangles that changed; painting fills the background and
// draws the tree over the invalid region or over the whole screen.
using TBenchScreen = testing_support::TSceneOwner;

}  // namespace kalio::bench
