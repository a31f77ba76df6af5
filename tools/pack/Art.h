// The picture generator: a palette file and picture recipes (pixel art with a
// legend, shapes, big pixel letters, and procedural tiles and walking
// figures laid out the way the player reads tile sets and the character
// sheet) turned into 8-bit images.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>

#include "tools/pack/Bmp.h"
#include "tools/pack/SourceText.h"

namespace pack {

// A 256-colour palette with names. Entries 0..9 and 246..255 are the
// system's static colours and cannot be redefined; every entry gets a colour
// of its own, so matching a picture's colours to the palette never merges two
// entries.
struct NamedPalette {
  std::array<uint8_t, 1024> table{};  // blue, green, red, 0
  std::map<std::string, int> names;
  std::map<std::string, std::pair<int, int>> ramps;  // name -> (first, count)
};

NamedPalette DefaultPalette();
// Reads "color INDEX NAME R G B" and "ramp FIRST COUNT NAME R G B R G B".
NamedPalette LoadPalette(SourceFile& file);

// A finished picture and the file it is meant for.
struct Picture {
  std::string output;  // file name in the game folder (UTF-8), from "output"
  Image image;
};

// Runs a recipe. `loadPalette` reads a palette file named in the recipe
// (relative to the art folder). defaultOutput is used without "output".
Picture RunArtRecipe(
    SourceFile& file, const std::string& defaultOutput,
    const std::function<NamedPalette(const std::string&, const std::string&)>& loadPalette);

}  // namespace pack
