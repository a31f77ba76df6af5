// A generated game at the format's limits, for the big-game benchmark: the
// demo's pictures and tile sets, every map slot used, maps of a chosen size,
// thousands of event files, full databases and a full monster picture file.
#pragma once

#include <string>

namespace bigbench {

struct BigGameShape {
  int maps = 499;           // map slots used (1 .. 499)
  int side = 64;            // every map is side x side cells
  int eventFiles = 3000;    // eve00100.dat ...
  int busiestEvents = 300;  // events placed on map 1, the busiest
  int pictureSide = 160;    // each of the 100 monster pictures is side x side
};

// Writes the game into folder (made afresh) from the demo game's folder.
// Returns the number of bytes written, 0 on failure.
size_t WriteBigGame(const std::string& demoFolder, const std::string& folder,
                    const BigGameShape& shape);

}  // namespace bigbench
