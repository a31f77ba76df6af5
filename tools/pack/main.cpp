// kivora-pack SOURCE_DIR GAME_FOLDER
#include <string>

#include "tools/pack/Compiler.h"
#include "tools/pack/ToolMain.h"

int main(int argc, char** argv) {
  const tools::ToolSpec tool{
      "kivora-pack",
      "usage: kivora-pack SOURCE_DIR GAME_FOLDER\n"
      "Compiles a Kivora game source (game.txt, maps/, tilesets/, db/, strings.txt,\n"
      "art/, events/, files/, sound/) into a game folder the player runs.\n"
      "  --help      show this text\n"
      "  --version   show the version\n"};
  std::string folders[2];
  if (int status = tools::ReadTwoFolders(tool, argc, argv, folders); status >= 0) return status;
  pack::CompileResult r = pack::CompileGame(folders[0], folders[1]);
  return tools::Report(tool, r.ok, r.warnings, r.error);
}
