// kivora: plays a finished game from its folder.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "game/app/CommandLine.h"
#include "game/app/GameApplication.h"
#include "game/app/LauncherWindow.h"
#include "platform/Files.h"
#include "platform/Media.h"
#include "platform/Settings.h"
#include "platform/System.h"
#include "platform/Translation.h"

namespace {

// The language of the messages printed before the platform starts, chosen
// before they are made as the platform will choose it: --language, else the
// settings file's `language` for the game named (or in the default folder),
// else the desktop's; a headless run reads neither the file nor the desktop.
// The command line is looked through past any error in it, so that the error
// is told in the player's language.
void ChooseMessageLanguage(const std::vector<std::string>& args) {
  platform::Options seen;
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--language") platform::ApplySetting(seen, "language", args[++i], nullptr);
  const bool reproducible = platform::RunsReproducibly(args);
  std::string setting = seen.comforts.language;
  if (setting.empty() && !reproducible) {
    app::CommandLine cl = app::ParseCommandLine(args);
    const std::string named = cl.error.empty() ? cl.gameFolder : "";
    const std::string folder = named.empty() ? app::DefaultGameFolder() : named;
    const bool game = !named.empty() || !platform::ListFolder(folder, "*.rpg").empty();
    app::ApplySettings(cl, game ? platform::AbsolutePath(folder) : "",
                       platform::SettingsFilePath());
    setting = cl.options.comforts.language;
  }
  platform::SetLanguageOfRun(setting, reproducible);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  ChooseMessageLanguage(args);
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
  // Started without a game (from the desktop menu, in the home folder): the
  // launcher lets the player choose one.
  const bool launcher =
      cl.gameFolder.empty() && platform::ListFolder(folder, "*.rpg").empty() && !cl.listMidi;
  const app::CommandLine given = cl;

  // Headless runs stay the same on every machine: no settings file for the
  // game. The launcher's list is no setting of a game: it is read there too,
  // so that the launcher can be tested as it is used.
  const bool reproducible = platform::RunsReproducibly(cl.options);
  const std::string settingsFile = reproducible ? "" : platform::SettingsFilePath();
  for (const std::string& problem : app::ApplySettings(cl, launcher ? "" : folder, settingsFile))
    std::fprintf(stderr, "kivora: %s\n", problem.c_str());
  if (cl.listMidi) return platform::ListMidiOutputs();

  std::string error;
  if (!platform::Initialize(cl.options, &error)) {
    std::fprintf(stderr, "kivora: %s\n", error.c_str());
    return 2;
  }
  if (launcher) {
    std::optional<std::string> chosen = app::RunLauncher(platform::SettingsFilePath());
    if (!chosen) {
      platform::FinishRun();
      platform::Shutdown();
      return 0;
    }
    folder = *chosen;
    // The chosen game's own section of the settings file now holds.
    cl = given;
    for (const std::string& problem : app::ApplySettings(cl, folder, settingsFile))
      std::fprintf(stderr, "kivora: %s\n", problem.c_str());
    platform::ChangeGameSettings(cl.options);
  }
  app::GameApplication application(folder);
  int status = application.Run();
  platform::FinishRun();
  platform::Shutdown();
  return status;
}
