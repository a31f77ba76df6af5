// kivora: plays a finished game from its folder.
#include <cstdio>
#include <string>
#include <vector>

#include "game/app/CommandLine.h"
#include "game/app/GameApplication.h"
#include "platform/Files.h"
#include "platform/Media.h"
#include "platform/Settings.h"
#include "platform/System.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  app::CommandLine cl = app::ParseCommandLine(args);
  if (cl.help) {
    std::fputs(app::UsageText().c_str(), stdout);
    return 0;
  }
  if (cl.version) {
    std::printf("kivora %s\n", KIVORA_VERSION);
    return 0;
  }
  if (!cl.error.empty()) {
    std::fprintf(stderr, "kivora: %s\n\n%s", cl.error.c_str(), app::UsageText().c_str());
    return 2;
  }
  if (!cl.gameFolder.empty()) {
    const std::string problem = app::CheckGameFolder(cl.gameFolder);
    if (!problem.empty()) {
      std::fprintf(stderr, "kivora: %s\n", problem.c_str());
      return 2;
    }
  }
  std::string folder = cl.gameFolder.empty() ? app::DefaultGameFolder() : cl.gameFolder;
  // The game changes to its folder once it runs; every later lookup must
  // still find the same folder.
  folder = platform::AbsolutePath(folder);

  // Headless runs stay the same on every machine: no settings file.
  const bool reproducible = platform::RunsReproducibly(cl.options);
  for (const std::string& problem :
       app::ApplySettings(cl, folder, reproducible ? "" : platform::SettingsFilePath()))
    std::fprintf(stderr, "kivora: %s\n", problem.c_str());
  if (cl.listMidi) return platform::ListMidiOutputs();

  std::string error;
  if (!platform::Initialize(cl.options, &error)) {
    std::fprintf(stderr, "kivora: %s\n", error.c_str());
    return 2;
  }
  app::GameApplication application(folder);
  int status = application.Run();
  platform::FinishRun();
  platform::Shutdown();
  return status;
}
