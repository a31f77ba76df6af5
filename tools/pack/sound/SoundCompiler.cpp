// Walks a source sound folder: *.notes become *.mid, *.wave become *.wav,
// ready-made .mid and .wav files are copied; relative folders are kept.
#include "tools/pack/sound/SoundCompiler.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "tools/pack/sound/SoundSources.h"

namespace pack {
namespace fs = std::filesystem;

namespace {

// Builds the sound files of a game folder from a source folder. CompileSoundFolder lists the
// regular files, sorts them and picks by lower-cased extension whether to compile, copy or skip
// each one. Compiled and copied files both end up as a byte vector that WriteBytes stores under
// the same relative path. The first error stops the run, and files written until then stay in
// place.
std::string LowerExt(const fs::path& p) {
  std::string e = p.extension().string();
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

bool ReadText(const fs::path& p, std::string& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

bool WriteBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  // An error here is not looked at, because opening the file below fails if the folder is absent.
  fs::create_directories(p.parent_path(), ec);
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

bool CompileSoundFolder(const std::string& soundDir, const std::string& outDir,
                        std::string* error) {
  std::error_code ec;
  if (!fs::is_directory(soundDir, ec)) {
    if (error) *error = soundDir + ": not a folder";
    return false;
  }
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(soundDir, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  if (ec) {
    if (error) *error = soundDir + ": " + ec.message();
    return false;
  }
  // The order of a directory walk is not specified; sorting makes the same file report its error
  // first on every run.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const fs::path rel = fs::relative(file, soundDir, ec);
    const std::string ext = LowerExt(file);
    // Messages show the path from the sound folder's own name on: music/a.notes below game/sound
    // appears as sound/music/a.notes.
    const std::string shown = (fs::path(soundDir).filename() / rel).generic_string();
    std::vector<uint8_t> bytes;
    fs::path target = fs::path(outDir) / rel;
    if (ext == ".notes" || ext == ".wave") {
      std::string text;
      if (!ReadText(file, text)) {
        if (error) *error = shown + ": cannot be read";
        return false;
      }
      const bool ok = ext == ".notes" ? CompileNoteList(text, shown, bytes, error)
                                      : CompileWaveRecipe(text, shown, bytes, error);
      if (!ok) return false;
      target.replace_extension(ext == ".notes" ? ".mid" : ".wav");
    } else if (ext == ".mid" || ext == ".wav") {
      // The string is only a buffer here; ReadText opens in binary mode, so the bytes arrive
      // unchanged.
      std::string text;
      if (!ReadText(file, text)) {
        if (error) *error = shown + ": cannot be read";
        return false;
      }
      bytes.assign(text.begin(), text.end());
    } else {
      continue;  // notes to ourselves, READMEs
    }
    if (!WriteBytes(target, bytes)) {
      if (error) *error = target.string() + ": cannot be written";
      return false;
    }
  }
  return true;
}

}  // namespace pack
