// kivora-dump GAME_FOLDER SOURCE_DIR, or kivora-dump SAVE.sav SOURCE.txt
#include <filesystem>
#include <string>

#include "tools/dump/Dumper.h"
#include "tools/pack/ToolMain.h"
#include "tools/texts/TextsCommand.h"

// Sends the command line to one of three jobs: a catalogue of the player's texts, one saved game
// written as a source file, or a whole game folder written as a source folder. The text export is
// matched first, and everything else goes through the reader of two paths. What the first path is
// on disk then picks the job, and tools::Report turns each job's result into the exit status.
int main(int argc, char** argv) {
  const tools::ToolSpec tool{
      "kivora-dump",
      "usage: kivora-dump GAME_FOLDER SOURCE_DIR\n"
      "       kivora-dump SAVE.sav SOURCE.txt\n"
      "Writes a game folder back as a Kivora game source that kivora-pack compiles\n"
      "into the same files, byte for byte (checked before it reports success).\n"
      "SOURCE_DIR must not exist yet or be empty. Given a saved game, writes it as\n"
      "one readable source file (which must not exist yet) instead.\n"
      "  --texts GAME_FOLDER FILE.pot\n"
      "            writes every text a player sees as a PO catalogue for translators\n"
      "            (.pot or .po; see kivora-pack --texts)\n"
      "  --help      show this text\n"
      "  --version   show the version\n"};
  if (argc == 4 && std::string(argv[1]) == "--texts") {
    texts::CommandResult r = texts::ExportTexts(argv[2], argv[3]);
    return tools::Report(tool, r.ok, r.warnings, r.error);
  }
  std::string folders[2];
  // Zero or more is the finished run's exit code; a negative status lets the run go on.
  if (int status = tools::ReadTwoFolders(tool, argc, argv, folders); status >= 0) return status;
  std::error_code ec;
  // With an error_code this test does not throw, so a path that cannot be examined counts as no
  // regular file and goes on to DumpGame.
  if (std::filesystem::is_regular_file(folders[0], ec)) {
    dump::DumpResult r = dump::DumpSaveFile(folders[0], folders[1]);
    return tools::Report(tool, r.ok, r.warnings, r.error);
  }
  dump::DumpResult r = dump::DumpGame(folders[0], folders[1]);
  return tools::Report(tool, r.ok, r.warnings, r.error);
}
