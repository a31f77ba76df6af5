// Movie recipes (movies/NAME.txt -> NAME.avi): a picture recipe drawn once
// per frame, whose numbers may be written FROM..TO to move from one value to
// the other over the movie, with the movie's own statements:
//   output "OPENING.AVI"       the file (default: the recipe's name, .avi)
//   rate 15                    frames per second (1..60)
//   frames 30 | seconds 2      the length
//   codec rle | raw            Microsoft RLE (the default) or uncompressed
//   sound "NAME.wave"          a wave recipe or .wav file beside the recipe
// for example "disc 160 200..60 30 sun" lets a sun rise. Every frame has the
// palette of the first.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "tools/pack/Art.h"
#include "tools/pack/Avi.h"
#include "tools/pack/SourceText.h"

namespace pack {

struct CompiledMovie {
  std::string output;
  Bytes bytes;
};

using PaletteLoader =
    std::function<NamedPalette(const std::string& name, const std::string& where)>;
// The sound a movie names, as PCM; fails (SourceError) itself when it cannot.
using MovieSoundLoader = std::function<AviSound(const std::string& name, const std::string& where)>;

CompiledMovie CompileMovieRecipe(SourceFile& file, const std::string& defaultOutput,
                                 const PaletteLoader& palettes, const MovieSoundLoader& sounds);

// The PCM sound of a RIFF WAVE file; SourceError naming `where` when it is
// not 8- or 16-bit PCM.
AviSound SoundFromWave(const Bytes& wave, const std::string& where);

}  // namespace pack
