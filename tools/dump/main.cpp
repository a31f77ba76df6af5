// kivora-dump GAME_FOLDER SOURCE_DIR
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/dump/Dumper.h"

namespace {

void Usage(FILE* to) {
  std::fprintf(to,
               "usage: kivora-dump GAME_FOLDER SOURCE_DIR\n"
               "Writes a game folder back as a Kivora game source that kivora-pack compiles\n"
               "into the same files, byte for byte (checked before it reports success).\n"
               "SOURCE_DIR must not exist yet or be empty.\n"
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
      std::printf("kivora-dump %s\n", KIVORA_VERSION);
      return 0;
    }
    if (argv[i][0] == '-' && argv[i][1] != '\0') {
      std::fprintf(stderr, "kivora-dump: unknown option %s\n", argv[i]);
      Usage(stderr);
      return 2;
    }
    if (count == 2) {
      std::fprintf(stderr, "kivora-dump: too many arguments\n");
      Usage(stderr);
      return 2;
    }
    args[count++] = argv[i];
  }
  if (count != 2) {
    Usage(stderr);
    return 2;
  }
  dump::DumpResult r = dump::DumpGame(args[0], args[1]);
  for (const std::string& w : r.warnings)
    std::fprintf(stderr, "kivora-dump: warning: %s\n", w.c_str());
  if (!r.ok) {
    std::fprintf(stderr, "kivora-dump: %s\n", r.error.c_str());
    return 1;
  }
  return 0;
}
