// kivora-pack SOURCE_DIR GAME_FOLDER, or kivora-pack SOURCE.txt SAVE.sav
#include <filesystem>
#include <string>

#include "tools/pack/Compiler.h"
#include "tools/pack/ToolMain.h"

int main(int argc, char** argv) {
  const tools::ToolSpec tool{
      "kivora-pack",
      "usage: kivora-pack SOURCE_DIR GAME_FOLDER\n"
      "       kivora-pack SOURCE.txt SAVE.sav\n"
      "Compiles a Kivora game source (game.txt, maps/, tilesets/, db/, strings.txt,\n"
      "art/, events/, saves/, files/, sound/) into a game folder the player runs.\n"
      "Given one source file, compiles it as a saved game (as kivora-dump writes it).\n"
      "  --help      show this text\n"
      "  --version   show the version\n"};
  std::string folders[2];
  if (int status = tools::ReadTwoFolders(tool, argc, argv, folders); status >= 0) return status;
  std::error_code ec;
  if (std::filesystem::is_regular_file(folders[0], ec)) {
    pack::CompileResult r = pack::CompileSaveFile(folders[0], folders[1]);
    return tools::Report(tool, r.ok, r.warnings, r.error);
  }
  pack::CompileResult r = pack::CompileGame(folders[0], folders[1]);
  return tools::Report(tool, r.ok, r.warnings, r.error);
}
