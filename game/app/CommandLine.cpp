#include "game/app/CommandLine.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/Files.h"

namespace app {
namespace {

bool ParseNumber(const std::string& text, long long lo, long long hi, long long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

}  // namespace

std::string UsageText() {
  return "Usage: kivora [GAME_FOLDER] [options]\n"
         "Plays the game in GAME_FOLDER (default: the program's folder when it holds a\n"
         "*.rpg file, else the current directory).\n"
         "\n"
         "  --window            start in a window\n"
         "  --fullscreen        start full-screen\n"
         "  --scale N           window scale (default: the largest that fits)\n"
         "  --soundfont FILE    General MIDI SoundFont for MIDI music\n"
         "  --headless          run without a window on a virtual clock\n"
         "  --input FILE        scripted input for headless runs\n"
         "  --until MS          end the run at this virtual time\n"
         "  --seed N            seed of the random generator\n"
         "  --dump-state FILE   write the game state as JSON at exit\n"
         "  --screenshot FILE   write a PNG of the screen at exit\n"
         "  --audio-capture FILE  write the sound of a headless run as WAV\n"
         "  --log FILE          write the log to FILE as well\n"
         "  --help, --version\n";
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  auto& o = cl.options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) {
        cl.error = a + " needs a value";
        return false;
      }
      into = args[++i];
      return true;
    };
    std::string v;
    long long n = 0;
    if (a == "--help" || a == "-h") {
      cl.help = true;
    } else if (a == "--version") {
      cl.version = true;
    } else if (a == "--window") {
      o.forceWindow = true;
      o.forceFullscreen = false;
    } else if (a == "--fullscreen") {
      o.forceFullscreen = true;
      o.forceWindow = false;
    } else if (a == "--headless") {
      o.backend = platform::BackendKind::Headless;
    } else if (a == "--scale") {
      if (!value(v)) break;
      if (!ParseNumber(v, 1, 16, n)) {
        cl.error = "--scale needs a number from 1 to 16";
        break;
      }
      o.scale = static_cast<int>(n);
    } else if (a == "--until") {
      if (!value(v)) break;
      if (!ParseNumber(v, 0, std::numeric_limits<uint32_t>::max(), n)) {
        cl.error = "--until needs a time in milliseconds";
        break;
      }
      o.untilMs = n;
    } else if (a == "--seed") {
      if (!value(v)) break;
      if (!ParseNumber(v, 0, std::numeric_limits<long long>::max(), n)) {
        cl.error = "--seed needs a non-negative number";
        break;
      }
      o.seed = static_cast<uint64_t>(n);
      o.haveSeed = true;
    } else if (a == "--soundfont") {
      if (!value(o.soundfont)) break;
    } else if (a == "--input") {
      if (!value(o.inputScript)) break;
    } else if (a == "--dump-state") {
      if (!value(o.dumpState)) break;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) break;
    } else if (a == "--log") {
      if (!value(o.logFile)) break;
    } else if (a == "--audio-capture") {
      if (!value(o.audioCapture)) break;
    } else if (!a.empty() && a[0] == '-') {
      cl.error = "unknown option " + a;
      break;
    } else if (cl.gameFolder.empty()) {
      cl.gameFolder = a;
    } else {
      cl.error = "more than one game folder given";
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

std::string CheckGameFolder(const std::string& folder) {
  std::string problem;
  switch (platform::FolderState(folder, &problem)) {
    case platform::PathState::Folder:
      return {};
    case platform::PathState::Missing:
      return "game folder not found: " + folder;
    case platform::PathState::NotAFolder:
      return "not a folder: " + folder;
    case platform::PathState::Unreadable:
      break;
  }
  return "cannot open the game folder " + folder + ": " + problem;
}

}  // namespace app
