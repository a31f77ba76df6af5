// The shared command line of kivora-pack and kivora-dump: two folders, plus
// --help and --version, and the way both report warnings and a failure.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace tools {

struct ToolSpec {
  const char* name;   // "kivora-pack"
  const char* usage;  // the whole --help text
};

// Reads the two folder arguments. Returns -1 when the program should go on,
// otherwise the exit status to return at once (help, version, usage error).
inline int ReadTwoFolders(const ToolSpec& tool, int argc, char** argv, std::string folders[2]) {
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      std::fputs(tool.usage, stdout);
      return 0;
    }
    if (!std::strcmp(argv[i], "--version")) {
      std::printf("%s %s\n", tool.name, KIVORA_VERSION);
      return 0;
    }
    if (argv[i][0] == '-' && argv[i][1] != '\0') {
      std::fprintf(stderr, "%s: unknown option %s\n", tool.name, argv[i]);
      std::fputs(tool.usage, stderr);
      return 2;
    }
    if (count == 2) {
      std::fprintf(stderr, "%s: too many arguments\n", tool.name);
      std::fputs(tool.usage, stderr);
      return 2;
    }
    folders[count++] = argv[i];
  }
  if (count != 2) {
    std::fputs(tool.usage, stderr);
    return 2;
  }
  return -1;
}

// Prints the warnings and the error of a run; returns the exit status.
inline int Report(const ToolSpec& tool, bool ok, const std::vector<std::string>& warnings,
                  const std::string& error) {
  for (const std::string& w : warnings)
    std::fprintf(stderr, "%s: warning: %s\n", tool.name, w.c_str());
  if (!ok) {
    std::fprintf(stderr, "%s: %s\n", tool.name, error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace tools
