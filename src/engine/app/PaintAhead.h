#pragma once

namespace engine {

struct DrawList2D;

// The CPU side of a picture done ahead of drawing it: the pictures of the list's sprites
// painted and the glyphs of its texts and of the 3D text labels rendered into the font
// atlases. Needs no GL context, so the first frame does it while its window still comes up
// and then has only GL work left. Drawing a list later does the same on the fly; this only
// moves the work earlier.
void PaintAhead(const DrawList2D& list);

}  // namespace engine
