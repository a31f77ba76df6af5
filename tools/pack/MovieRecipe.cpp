// Movie recipes.
#include "tools/pack/MovieRecipe.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace pack {

namespace {

// Compiles a movie recipe into an AVI by drawing one picture recipe again for each frame.
// CompileMovieRecipe first separates the movie's own statements from the picture lines, then has
// AtFrame put the frame's numbers into those lines and runs the result through RunArtRecipe. The
// images go to WriteAvi8 together with the sound the caller's loader returned. SoundFromWave
// stands apart from that path and turns the bytes of a wave file into the AviSound form such a
// loader returns.
constexpr int kMaxFrames = 3600;

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Replaces every FROM..TO outside quoted strings by its value at frame i of n.
std::string AtFrame(const std::string& line, int i, int n) {
  std::string out;
  bool quoted = false;
  size_t p = 0;
  while (p < line.size()) {
    const char c = line[p];
    // A quote after a backslash does not open or close a string.
    if (c == '"' && (p == 0 || line[p - 1] != '\\')) quoted = !quoted;
    // A number may not start right after a letter or digit, so the digits in a name such as a12
    // are left alone.
    if (!quoted && (IsDigit(c) || (c == '-' && p + 1 < line.size() && IsDigit(line[p + 1]))) &&
        (p == 0 || !std::isalnum(static_cast<unsigned char>(line[p - 1])))) {
      size_t q = p + 1;
      while (q < line.size() && IsDigit(line[q])) ++q;
      if (q + 2 < line.size() && line[q] == '.' && line[q + 1] == '.' &&
          (IsDigit(line[q + 2]) || line[q + 2] == '-')) {
        size_t r = q + 3;
        while (r < line.size() && IsDigit(line[r])) ++r;
        const long a = std::stol(line.substr(p, q - p));
        const long b = std::stol(line.substr(q + 2, r - q - 2));
        // Moves linearly, with integer division that drops the fraction. For 200..60 over 30
        // frames, frame 0 gives 200, frame 10 gives 200 - 1400/29 = 152 and frame 29 gives exactly
        // 60. A single frame takes the first value, which also avoids dividing by zero.
        out += std::to_string(n > 1 ? a + (b - a) * i / (n - 1) : a);
        p = r;
        continue;
      }
      out.append(line, p, q - p);
      p = q;
      continue;
    }
    out += c;
    ++p;
  }
  return out;
}

uint32_t Le32(const Bytes& b, size_t at) {
  // The top byte is made unsigned before the shift, since a byte of 0x80 or more would otherwise
  // reach the sign bit of an int. The caller must make sure four bytes are there.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}
uint16_t Le16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

}  // namespace

AviSound SoundFromWave(const Bytes& wave, const std::string& where) {
  if (wave.size() < 12 || std::memcmp(wave.data(), "RIFF", 4) != 0 ||
      std::memcmp(wave.data() + 8, "WAVE", 4) != 0)
    Fail(where, "the movie's sound is not a wave file");
  AviSound sound;
  bool haveFormat = false, haveData = false;
  size_t p = 12;
  while (p + 8 <= wave.size()) {
    const uint32_t size = Le32(wave, p + 4);
    const size_t body = p + 8;
    // Comparing with the bytes left, not adding to the position, cannot overflow. A chunk cut
    // short ends the walk, and the check after the loop decides whether enough was found.
    if (size > wave.size() - body) break;
    if (std::memcmp(wave.data() + p, "fmt ", 4) == 0 && size >= 16) {
      if (Le16(wave, body) != 1) Fail(where, "the movie's sound must be PCM");
      sound.channels = Le16(wave, body + 2);
      sound.rate = static_cast<int>(Le32(wave, body + 4));
      sound.bits = Le16(wave, body + 14);
      haveFormat = true;
    } else if (std::memcmp(wave.data() + p, "data", 4) == 0) {
      sound.samples.assign(wave.begin() + static_cast<std::ptrdiff_t>(body),
                           wave.begin() + static_cast<std::ptrdiff_t>(body + size));
      haveData = true;
    }
    // RIFF chunks are padded to an even length, so a chunk of 5 bytes moves the position on by 6.
    p = body + size + (size & 1);
  }
  if (!haveFormat || !haveData) Fail(where, "the movie's sound has no format or no samples");
  if ((sound.bits != 8 && sound.bits != 16) || sound.channels < 1 || sound.channels > 2 ||
      sound.rate < 4000 || sound.rate > 48000)
    Fail(where, "the movie's sound must be 8- or 16-bit, mono or stereo, 4000..48000 Hz");
  return sound;
}

CompiledMovie CompileMovieRecipe(SourceFile& file, const std::string& defaultOutput,
                                 const PaletteLoader& palettes, const MovieSoundLoader& sounds) {
  CompiledMovie movie;
  movie.output = defaultOutput;
  int rate = 15, frames = 0, seconds = 0;
  bool rle = true;
  std::optional<AviSound> sound;
  std::vector<std::string> picture;  // the picture recipe, line for line
  std::string line, where;
  while (file.NextRawLine(line, where)) {
    const std::vector<Token> tokens = Tokenize(line, where);
    // A blank line or a quoted first word gives an empty keyword, which sends the line to the
    // picture.
    const std::string keyword = tokens.empty() || tokens[0].quoted ? "" : tokens[0].word;
    if (keyword != "output" && keyword != "rate" && keyword != "frames" && keyword != "seconds" &&
        keyword != "codec" && keyword != "sound") {
      picture.push_back(line);
      continue;
    }
    picture.emplace_back();  // keeps the line numbers of the picture's errors
    const Statement s{where, tokens, line};
    Args a(s);
    if (keyword == "output") {
      movie.output = a.Path("the movie file name");
    } else if (keyword == "rate") {
      rate = static_cast<int>(a.Int(1, 60, "the frames per second"));
    } else if (keyword == "frames") {
      frames = static_cast<int>(a.Int(1, kMaxFrames, "the number of frames"));
    } else if (keyword == "seconds") {
      seconds = static_cast<int>(a.Int(1, 120, "the length in seconds"));
    } else if (keyword == "codec") {
      const std::string c = a.Word("rle or raw");
      if (c != "rle" && c != "raw") a.Error("the codec is rle or raw");
      rle = c == "rle";
    } else {
      sound = sounds(a.Path("the sound file"), where);
    }
    a.End();
  }
  // Worked out after the loop so that 'rate' may follow 'seconds': 2 seconds at 15 per second make
  // 30 frames. An explicit 'frames' wins over 'seconds'.
  if (frames == 0) frames = seconds > 0 ? seconds * rate : 0;
  if (frames == 0) Fail(file.Name(), "a movie needs 'frames' or 'seconds'");
  // Needed for lengths given in seconds, as 120 seconds at 60 per second would be 7200 frames.
  if (frames > kMaxFrames)
    Fail(file.Name(), "a movie has at most " + std::to_string(kMaxFrames) + " frames");

  std::vector<Image> images;
  for (int i = 0; i < frames; ++i) {
    std::string text;
    for (const std::string& l : picture) text += AtFrame(l, i, frames) + "\n";
    // The recipe's own name is passed on so that errors in the picture point to the recipe.
    SourceFile f = SourceFile::FromText(text, file.Name());
    Picture p = RunArtRecipe(f, "frame.bmp", palettes);
    if (p.image.width == 0) Fail(file.Name(), "a movie's picture needs a 'size'");
    if (!images.empty() && (p.image.width != images[0].width || p.image.height != images[0].height))
      Fail(file.Name(), "every frame of a movie has the size of the first");
    images.push_back(std::move(p.image));
  }
  movie.bytes = WriteAvi8(images, rate, rle, sound ? &*sound : nullptr);
  return movie;
}

}  // namespace pack
