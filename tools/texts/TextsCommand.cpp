/*
 * Carries out three text commands on a game folder: writing its texts out as a PO template,
 * building a translated copy from one PO file, and translating a compiled game in place from its
 * source's catalogues. Each hands back a CommandResult that starts as not ok, so an early return
 * with error set reports failure. Warnings are copied before the success check and so accompany
 * failures too.
 */
#include "tools/texts/TextsCommand.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/texts/GameTexts.h"
#include "tools/texts/Po.h"

namespace fs = std::filesystem;

namespace texts {

namespace {

bool ReadCatalogue(const fs::path& file, PoCatalogue& po, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot be read";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string why;
  if (!ReadPo(text.str(), po, &why)) {
    error = file.string() + ":" + why;
    return false;
  }
  return true;
}

}  // namespace

CommandResult ExportTexts(const std::string& gameFolder, const std::string& poFile) {
  CommandResult r;
  std::error_code ec;
  if (!fs::is_directory(gameFolder, ec)) {
    r.error = gameFolder + ": not a game folder";
    return r;
  }
  LoadResult loaded = LoadGameTexts(gameFolder);
  r.warnings = loaded.warnings;
  if (!loaded.game) {
    r.error = loaded.error;
    return r;
  }
  const std::string name = fs::path(gameFolder).lexically_normal().filename().string();
  // The true leaves every msgstr empty, even when the target is named .po.
  const std::string text = WritePo(TextsCatalogue(loaded.texts, name), true);
  // Written beside the target and renamed over it at the end, so a failed write leaves an existing
  // poFile as it was.
  const fs::path tmp = poFile + ".tmp";
  {
    // The enclosing block closes the stream before the rename below.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
      r.error = poFile + ": cannot be written";
      fs::remove(tmp, ec);
      return r;
    }
  }
  fs::rename(tmp, poFile, ec);
  if (ec) {
    r.error = poFile + ": cannot be written";
    fs::remove(tmp, ec);
    return r;
  }
  r.ok = true;
  return r;
}

CommandResult ImportTexts(const std::string& poFile, const std::string& gameFolder,
                          const std::string& outFolder) {
  CommandResult r;
  PoCatalogue po;
  if (!ReadCatalogue(poFile, po, r.error)) return r;
  TranslateResult t = TranslateGame(gameFolder, po, poFile, outFolder);
  r.ok = t.ok;
  r.error = t.error;
  r.warnings = t.warnings;
  return r;
}

CommandResult ApplySourceTexts(const std::string& sourceDir, const std::string& gameFolder) {
  CommandResult r;
  const fs::path folder = fs::path(sourceDir) / "texts";
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    r.ok = true;
    return r;
  }
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file() && e.path().extension() == ".po") files.push_back(e.path());
  // Directory iteration has no specified order; sorting passes the catalogues to TranslateGame in
  // the same order on each run.
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    r.ok = true;
    return r;
  }
  std::vector<std::pair<std::string, PoCatalogue>> catalogues;
  for (const fs::path& f : files) {
    PoCatalogue po;
    if (!ReadCatalogue(f, po, r.error)) return r;
    catalogues.emplace_back((fs::path("texts") / f.filename()).string(), std::move(po));
  }
  // Translated beside the compiled game, then put in its place.
  const fs::path game = fs::path(gameFolder).lexically_normal();
  const fs::path translated = game.string() + ".texts";
  const fs::path old = game.string() + ".untranslated";
  // Leftovers of an interrupted run must go first, since a folder cannot be renamed onto one that
  // has contents.
  fs::remove_all(translated, ec);
  fs::remove_all(old, ec);
  TranslateResult t = TranslateGame(game, catalogues, translated);
  r.warnings = t.warnings;
  if (!t.ok) {
    r.error = t.error;
    fs::remove_all(translated, ec);
    return r;
  }
  // The game moves aside to free its name; the second rename runs only if this one succeeded, and
  // ec then holds whichever failure occurred.
  fs::rename(game, old, ec);
  if (!ec) fs::rename(translated, game, ec);
  if (ec) {
    r.error = game.string() + ": the translated game cannot be put in place";
    return r;
  }
  fs::remove_all(old, ec);
  r.ok = true;
  return r;
}

}  // namespace texts
