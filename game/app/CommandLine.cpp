/*
 * Turns the program's arguments into options, a game folder and a list of settings, and later
 * merges that list with the settings file. ParseCommandLine runs first and applies each setting at
 * once, so a bad value is reported as a usage error. ApplySettings follows when the game folder is
 * known, because the folder's name selects the section of the file. It lays the file over the
 * options already set and then replays the list, which gives the command line the last word. The
 * usage text and the folder checks stand beside this path.
 */
#include "game/app/CommandLine.h"

#include <cstring>

#include "platform/Files.h"
#include "platform/Settings.h"
#include "platform/Translation.h"

namespace app {
namespace {

// "--music-volume" for the key "music_volume".
std::string OptionOf(const std::string& key) {
  // The reverse of this mapping is never computed: SettingOfOption runs each key through here and
  // compares the results.
  std::string option = "--" + key;
  for (char& c : option)
    if (c == '_') c = '-';
  return option;
}

// These keys are switched by a bare option or its --no- form. A new on/off key must be added here
// and in the matching branch of ParseCommandLine, otherwise its option would demand a value.
bool IsFlagSetting(const std::string& key) {
  return key == "mute_on_focus_loss" || key == "pause_on_focus_loss" || key == "notices";
}

// The setting an option sets with the value that follows it ("" when the
// option is not a setting).
std::string SettingOfOption(const std::string& option) {
  for (const platform::SettingKey& k : platform::SettingKeys()) {
    const std::string key = k.name;
    // Dotted keys are set through --key and --pad, and the others named here have no option that
    // takes a value, so none may match in this search.
    if (key.find('.') != std::string::npos || key == "window" || key == "fullscreen" ||
        key == "game" || IsFlagSetting(key))
      continue;
    if (OptionOf(key) == option) return key;
  }
  return {};
}

}  // namespace

// Each description is one text of the catalogue, the option and the shape of
// its value as they are typed.
std::string UsageText() {
  using platform::TrUtf8;
  using platform::UsageRow;
  std::string text = TrUtf8("Usage: kivora [GAME_FOLDER] [options]") + "\n";
  text += TrUtf8(
      "Plays the game in GAME_FOLDER (default: the program's folder when it holds a\n"
      "*.rpg file, else the current directory). Without a game there, a launcher\n"
      "lists the installed games and the folders added to it.");
  text += "\n\n";
  text += UsageRow("--window", TrUtf8("start in a window"));
  text += UsageRow("--fullscreen", TrUtf8("start full-screen"));
  text += UsageRow("--scale N", TrUtf8("window scale (default: the largest that fits)"));
  text += UsageRow("--scaling MODE", TrUtf8("integer (default), fit or stretch"));
  text += UsageRow("--filter F", TrUtf8("sharp (default), nearest or smooth, for fit and stretch"));
  text += UsageRow("--text LOOK", TrUtf8("solid (default: the period's solid pixels) or smooth"));
  text += UsageRow("--soundfont FILE", TrUtf8("General MIDI SoundFont for MIDI music"));
  text += UsageRow("--midi OUT", TrUtf8("synth (default), none, alsa:CLIENT:PORT, or list"));
  text += UsageRow("--music-volume N", TrUtf8("music volume 0-100 (default 100)"));
  text += UsageRow("--effect-volume N", TrUtf8("sound effect volume 0-100 (default 100)"));
  text += UsageRow("--fast-forward-speed N",
                   TrUtf8("2-16, how much faster fast-forward runs (default 4)"));
  text += UsageRow("--mute-on-focus-loss, --no-mute-on-focus-loss", "");
  text += UsageRow("--pause-on-focus-loss, --no-pause-on-focus-loss", "");
  text +=
      UsageRow("--notices, --no-notices", TrUtf8("short notices over the picture (default on)"));
  text +=
      UsageRow("--key ACTION=KEYS", TrUtf8("bind keys to an action, e.g. --key confirm=Z,Enter"));
  text += UsageRow("--pad ACTION=BUTTONS", TrUtf8("bind controller buttons to an action,\n"
                                                  "e.g. --pad fast_forward=leftshoulder"));
  // The empty option column continues the two rows above, since the action names serve both --key
  // and --pad.
  text += UsageRow("", TrUtf8("actions: up down left right confirm cancel mode_switch\n"
                              "fast_forward fast_forward_toggle screenshot"));
  text +=
      UsageRow("--record FILE", TrUtf8("write the play in the window to FILE as an input script\n"
                                       "(keys, mouse, controller, the answers of boxes and\n"
                                       "dialogs, the seed); --headless --input FILE replays it"));
  text += platform::PlatformOptionsUsage();
  text += UsageRow("--help, --version", "");
  text += "\n";
  // The path is filled in after translation, so the catalogue text holds only the %s.
  text += platform::FillIn(
      TrUtf8("Settings are read from\n"
             "  %s\n"
             "Every option above from --scale to --pad is also a key there (scale = 2,\n"
             "key.confirm = Z Enter, pad.cancel = b); a section [FOLDER] holds for the game\n"
             "in the folder of that name only. The command line wins over the file."),
      {platform::SettingsFilePath()});
  text += "\n";
  return text;
}

// Stops at the first error and leaves its text in cl.error; what was parsed before it stays in the
// result, so the caller must look at error before using the rest.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  auto& o = cl.options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument and moves i onto it, so the loop does not read the value as an
    // option. The reference a still names the option afterwards, which keeps later error messages
    // right.
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) {
        cl.error = platform::FillIn(platform::TrUtf8("%s needs a value"), {a});
        return false;
      }
      into = args[++i];
      return true;
    };
    // A setting is applied at once, to report a bad value here, and kept to
    // be laid over the settings file later.
    auto setting = [&](const std::string& key, const std::string& v) {
      std::string why;
      if (!platform::ApplySetting(o, key, v, &why)) {
        cl.error = a + ": " + why;
        return false;
      }
      cl.settings.emplace_back(key, v);
      return true;
    };
    std::string v;
    const std::string settingKey = SettingOfOption(a);
    // The platform gets the first look at each argument, so an option it takes never reaches the
    // branches below.
    const platform::OptionResult ours = platform::ParsePlatformOption(args, i, o, &cl.error);
    if (ours == platform::OptionResult::Bad) break;
    if (ours == platform::OptionResult::Taken) {
      continue;
    } else if (a == "--help" || a == "-h") {
      cl.help = true;
    } else if (a == "--version") {
      cl.version = true;
    } else if (a == "--window") {
      // Stored as the fullscreen setting, so --window and --fullscreen are replayed in the order
      // given, after the file.
      if (!setting("fullscreen", "no")) break;
    } else if (a == "--fullscreen") {
      // Must come before the general setting branch, which would take "list" as an ordinary value.
      // Any other --midi falls through to the branches below.
      if (!setting("fullscreen", "yes")) break;
    } else if (a == "--midi" && i + 1 < args.size() && args[i + 1] == "list") {
      ++i;
      cl.listMidi = true;
    } else if (a == "--record") {
      if (!value(o.recordFile)) break;
    } else if (a == "--key" || a == "--pad") {
      if (!value(v)) break;
      // Splits at the first '=' only, so a later one stays in the value. "--key confirm=Z,Enter"
      // becomes key.confirm with the value "Z,Enter".
      const size_t eq = v.find('=');
      if (eq == std::string::npos) {
        cl.error = platform::FillIn(platform::TrUtf8("%s needs ACTION=%s"),
                                    {a, a == "--key" ? "KEYS" : "BUTTONS"});
        break;
      }
      if (!setting(a.substr(2) + "." + v.substr(0, eq), v.substr(eq + 1))) break;
    } else if (a == "--mute-on-focus-loss" || a == "--pause-on-focus-loss" ||
               a == "--no-mute-on-focus-loss" || a == "--no-pause-on-focus-loss" ||
               a == "--notices" || a == "--no-notices") {
      // "--no-mute-on-focus-loss" loses its first 5 characters and becomes mute_on_focus_loss with
      // "no"; without the "no-" only the two dashes go and the value is "yes".
      const bool off = a.rfind("--no-", 0) == 0;
      std::string key = a.substr(off ? 5 : 2);
      for (char& c : key)
        if (c == '-') c = '_';
      if (!setting(key, off ? "no" : "yes")) break;
    } else if (!settingKey.empty()) {
      if (!value(v)) break;
      if (!setting(settingKey, v)) break;
    } else if (!a.empty() && a[0] == '-') {
      cl.error = platform::FillIn(platform::TrUtf8("unknown option %s"), {a});
      // Tested before the folder branches, so a folder whose name begins with a dash has to be
      // written with a path in front, such as ./-name.
      break;
    } else if (cl.gameFolder.empty()) {
      cl.gameFolder = a;
    } else {
      cl.error = platform::TrUtf8("more than one game folder given");
      break;
    }
  }
  return cl;
}

std::string DefaultGameFolder() {
  std::string programFolder = platform::ProgramFolder();
  if (!programFolder.empty() && !platform::ListFolder(programFolder, "*.rpg").empty()) {
    return programFolder;
  }
  return platform::AbsolutePath(".");
}

// An unreadable folder leaves the switch and gets the message at the end, the only one that also
// carries the system's reason.
std::string CheckGameFolder(const std::string& folder) {
  std::string problem;
  switch (platform::FolderState(folder, &problem)) {
    case platform::PathState::Folder:
      return {};
    case platform::PathState::Missing:
      return platform::FillIn(platform::TrUtf8("game folder not found: %s"), {folder});
    case platform::PathState::NotAFolder:
      return platform::FillIn(platform::TrUtf8("not a folder: %s"), {folder});
    case platform::PathState::Unreadable:
      break;
  }
  return platform::FillIn(platform::TrUtf8("cannot open the game folder %s: %s"),
                          {folder, problem});
}

// The names and paths are set before any return, so they hold without a settings file too.
// Returning early on an empty path loses no option, since ParseCommandLine has already applied
// them to cl.options.
std::vector<std::string> ApplySettings(CommandLine& cl, const std::string& gameFolder,
                                       const std::string& settingsPath) {
  std::vector<std::string> problems;
  platform::Comforts& c = cl.options.comforts;
  c.playerControls = true;
  // No folder: the launcher, which has no section of its own.
  c.settingsSection = gameFolder.empty() ? "" : platform::GameSectionName(gameFolder);
  c.gameName = c.settingsSection;
  cl.options.windowTitle = gameFolder.empty() ? "Kivora" : c.gameName + " - Kivora";
  c.settingsFile = settingsPath;
  if (settingsPath.empty()) return problems;
  if (platform::FileExists(settingsPath)) {
    // The limit is 1u << 20, or 1,048,576 bytes. A file that fails here adds one problem and is
    // skipped, and the command line's settings are still laid on top.
    std::optional<platform::Bytes> bytes = platform::ReadWholeFile(settingsPath, 1u << 20);
    if (!bytes) {
      problems.push_back(platform::FillIn(
          platform::TrUtf8("%s: cannot be read (or is over 1 MB); not used"), {settingsPath}));
    } else {
      const std::string text(bytes->begin(), bytes->end());
      problems = platform::ApplySettingsText(cl.options, text, c.settingsSection,
                                             platform::FileNameOf(settingsPath));
    }
  }
  // The command line wins.
  for (const auto& [key, value] : cl.settings)
    platform::ApplySetting(cl.options, key, value, nullptr);
  return problems;
}

}  // namespace app
