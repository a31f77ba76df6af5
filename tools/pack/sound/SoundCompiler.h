// Turns the sound sources of a game source folder (note lists and wave
// recipes) into the MIDI and WAV files of a game folder.
#pragma once

#include <string>

namespace pack {

// Compiles every source under soundDir into outDir (keeping relative folders).
// Returns false with a message naming file and line on an error.
bool CompileSoundFolder(const std::string& soundDir, const std::string& outDir, std::string* error);

}  // namespace pack
