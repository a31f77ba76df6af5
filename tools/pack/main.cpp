// kivora-pack SOURCE_DIR GAME_FOLDER
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/pack/Compiler.h"

namespace {

void Usage(FILE* to) {
  std::fprintf(to,
               "usage: kivora-pack SOURCE_DIR GAME_FOLDER\n"
               "Compiles a Kivora game source (game.txt, maps/, tilesets/, db/, strings.txt,\n"
               "art/, files/, sound/) into a game folder the player runs.\n"
               "  --help      show this text\n"
               "  --version   show the version\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::string args[2];
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      Usage(stdout);
      return 0;
    }
    if (!std::strcmp(argv[i], "--version")) {
      std::printf("kivora-pack %s\n", KIVORA_VERSION);
      return 0;
    }
    if (argv[i][0] == '-' && argv[i][1] != '\0') {
      std::fprintf(stderr, "kivora-pack: unknown option %s\n", argv[i]);
      Usage(stderr);
      return 2;
    }
    if (count == 2) {
      std::fprintf(stderr, "kivora-pack: too many arguments\n");
      Usage(stderr);
      return 2;
    }
    args[count++] = argv[i];
  }
  if (count != 2) {
    Usage(stderr);
    return 2;
  }
  pack::CompileResult r = pack::CompileGame(args[0], args[1]);
  for (const std::string& w : r.warnings)
    std::fprintf(stderr, "kivora-pack: warning: %s\n", w.c_str());
  if (!r.ok) {
    std::fprintf(stderr, "kivora-pack: %s\n", r.error.c_str());
    return 1;
  }
  return 0;
}
