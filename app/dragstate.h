#pragma once

#include <cstdint>

// The state of a picture drag, one per process. Only the picture's three mouse handlers change
// it: a press sets it and takes the anchor, a release clears it, whichever button; loading a new
// picture leaves it alone.
extern bool DragActive;
// Where the pointer was at the press, relative to the picture's top-left corner.
extern std::int32_t DragAnchorX;
extern std::int32_t DragAnchorY;
