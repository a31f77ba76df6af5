// kivora-dump: turns any game folder back into a game source that
// kivora-pack compiles into the same files, byte for byte. Values the player
// never reads are kept as numbers or hex; files it does not understand are
// copied into files/.
#pragma once

#include <string>
#include <vector>

namespace dump {

struct DumpResult {
  bool ok = false;
  std::string error;
  std::vector<std::string> warnings;
  std::vector<std::string> written;  // source files, relative to the source folder
};

// Writes the source into sourceDir (which must be empty or absent), then
// compiles it in memory and checks that every file comes back identical.
DumpResult DumpGame(const std::string& gameDir, const std::string& sourceDir);

// One saved game: a .sav file into a save source file (which must not exist
// yet), checked the same way.
DumpResult DumpSaveFile(const std::string& saveFile, const std::string& sourceFile);

}  // namespace dump
