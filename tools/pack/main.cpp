// kivora-pack SOURCE_DIR GAME_FOLDER, or kivora-pack SOURCE.txt SAVE.sav
#include <filesystem>
#include <string>

#include "tools/pack/Compiler.h"
#include "tools/pack/ToolMain.h"
#include "tools/texts/TextsCommand.h"

// Runs the pack tool in one of three ways, chosen from the arguments. With --texts and three
// operands it writes a translated copy of a game folder. Otherwise a regular file as first operand
// is compiled as a saved game, and anything else as a source folder, whose translations are
// applied after the compile. The result goes through tools::Report, which gives the exit status.
int main(int argc, char** argv) {
  const tools::ToolSpec tool{
      "kivora-pack",
      "usage: kivora-pack SOURCE_DIR GAME_FOLDER\n"
      "       kivora-pack SOURCE.txt SAVE.sav\n"
      "Compiles a Kivora game source (game.txt, maps/, tilesets/, db/, strings.txt,\n"
      "art/, events/, saves/, files/, sound/) into a game folder the player runs.\n"
      "Given one source file, compiles it as a saved game (as kivora-dump writes it).\n"
      "A texts/ folder in the source holds translations (*.po) put into the game.\n"
      "  --texts FILE.po GAME_FOLDER OUT_FOLDER\n"
      "            writes GAME_FOLDER with the catalogue's translations into\n"
      "            OUT_FOLDER (absent or empty); lines that do not fit their window\n"
      "            are warnings\n"
      "  --help      show this text\n"
      "  --version   show the version\n"};
  if (argc == 5 && std::string(argv[1]) == "--texts") {
    texts::CommandResult r = texts::ImportTexts(argv[2], argv[3], argv[4]);
    return tools::Report(tool, r.ok, r.warnings, r.error);
  }
  std::string folders[2];
  // A status of zero or more ends the program here; a negative one means both operands are in
  // folders.
  if (int status = tools::ReadTwoFolders(tool, argc, argv, folders); status >= 0) return status;
  std::error_code ec;
  if (std::filesystem::is_regular_file(folders[0], ec)) {
    pack::CompileResult r = pack::CompileSaveFile(folders[0], folders[1]);
    return tools::Report(tool, r.ok, r.warnings, r.error);
  }
  pack::CompileResult r = pack::CompileGame(folders[0], folders[1]);
  if (r.ok) {
    // This works on the folder CompileGame has just filled, so it must come second. Warnings of
    // both steps are kept, while ok and error now tell the outcome of the texts step.
    texts::CommandResult t = texts::ApplySourceTexts(folders[0], folders[1]);
    r.warnings.insert(r.warnings.end(), t.warnings.begin(), t.warnings.end());
    r.ok = t.ok;
    r.error = t.error;
  }
  return tools::Report(tool, r.ok, r.warnings, r.error);
}
