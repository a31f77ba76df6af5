// The program's own two opening pictures, shown before the title: 640x480
// 8-bit bitmaps with their colour tables, drawn in code.
#pragma once

#include "game/graphics/Bitmap.h"

namespace graphics {

// Picture 1 is the Kivora emblem, picture 2 the credits; any other number
// gives picture 1.
Bitmap BuiltinPicture(int number);

}  // namespace graphics
