// kivora-setup: installs a game from its distribution files and adds it to
// the desktop's menu, in a window or (--batch) from a terminal.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/System.h"
#include "platform/Translation.h"
#include "setup/BatchFrontEnd.h"
#include "setup/SetupWindow.h"

namespace {

// The --help text in the current language: each description one text of the
// catalogue, the options as they are typed.
std::string Usage() {
  using platform::TrUtf8;
  using platform::UsageRow;
  std::string text = TrUtf8("Usage: kivora-setup [options]") + "\n";
  text += TrUtf8(
      "Installs the game whose data files (*.001 parts, one *.LZH archive or plain\n"
      "*.RPG files) lie next to kivora-setup, and adds it to the desktop menu.");
  text += "\n\n";
  text += UsageRow("--batch",
                   TrUtf8("run in the terminal: status lines on standard output,\n"
                          "disk changes asked on standard input"),
                   21);
  text +=
      UsageRow("--dest DIR", TrUtf8("install into DIR (default ~/.local/share/Kivora/GAME)"), 21);
  text += UsageRow("--register-only",
                   TrUtf8("only add the game where it lies to the menu (plain files)"), 21);
  text += UsageRow("--source DIR",
                   TrUtf8("take the game data from DIR instead of the program's folder"), 21);
  text += UsageRow("--help, --version", "", 21);
  text += TrUtf8("The window page runs without a display (for tests) with:") + "\n";
  text += platform::PlatformOptionsUsage();
  return text;
}

// What Parse hands to main. A non-empty error means the arguments were refused, but main looks at
// help and version first, so "--help --bogus" still prints the help with status 0, while "--bogus
// --help" stops at its first argument and ends with status 2.
struct CommandLine {
  bool batch = false;
  bool help = false;
  bool version = false;
  std::string source;
  setup::BatchOptions batchOptions;
  platform::Options platform;
  std::string error;
};

CommandLine Parse(const std::vector<std::string>& args) {
  CommandLine cl;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the argument after the option and moves i onto it, so that the loop's own ++i passes
    // over it. The next word is taken whatever it looks like: "--dest --batch" sets the
    // destination to "--batch". With nothing left it sets only cl.error, which the check at the
    // end of the loop body picks up.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        cl.error = platform::FillIn(platform::TrUtf8("%s needs a value"), {a});
        return;
      }
      out = args[++i];
    };
    // The platform's parser sees each argument first, so a name it takes never reaches the
    // comparisons below. On Bad the loop ends at once, and main learns of it only through
    // cl.error.
    const platform::OptionResult ours =
        platform::ParsePlatformOption(args, i, cl.platform, &cl.error);
    if (ours == platform::OptionResult::Bad) break;
    if (ours == platform::OptionResult::Taken) continue;
    if (a == "--batch")
      cl.batch = true;
    else if (a == "--help" || a == "-h")
      cl.help = true;
    else if (a == "--version")
      cl.version = true;
    else if (a == "--register-only")
      cl.batchOptions.registerOnly = true;
    else if (a == "--dest")
      value(cl.batchOptions.destination);
    else if (a == "--source")
      value(cl.source);
    else {
      cl.error = platform::FillIn(platform::TrUtf8("unknown option %s"), {a});
    }
    if (!cl.error.empty()) break;
  }
  return cl;
}

// Returns 2 when the platform does not start, 0 when the page shows its OK button at the end, and
// 1 otherwise, a page that failed to open included.
int RunWindow(const CommandLine& cl, setup::SetupEnvironment env) {
  platform::Options options = cl.platform;
  options.forceWindow = true;
  options.windowTitle = "Setup";
  std::string error;
  if (!platform::Initialize(options, &error)) {
    std::fprintf(stderr, "kivora-setup: %s\n", error.c_str());
    return 2;
  }
  platform::SetFullscreen(false);
  int status = 1;
  {
    // The inner block destroys the page before platform::Shutdown runs. The quit handler keeps a
    // reference to the page, so it must be cleared before the block ends.
    setup::SetupWindow page(std::move(env));
    platform::SetQuitRequestHandler([&page] { page.ClosePage(); });
    if (page.Open()) {
      page.Preset(cl.batchOptions.destination, cl.batchOptions.registerOnly);
      platform::Message message;
      while (!page.Closed()) {
        // Waiting messages are handled one by one, with a look at Closed() after each; WaitMessage
        // is reached only when the queue is empty, so the loop does not spin.
        if (platform::PeekMessage(message, nullptr, 0, 0, true)) {
          if (message.id == platform::WM_QUIT) break;
          platform::DispatchMessage(message);
        } else {
          platform::WaitMessage();
        }
      }
      // Read here, while the page still exists.
      status = page.Page().Control(setup::kOkButton).visible ? 0 : 1;
    }
    platform::FinishRun();
    platform::SetQuitRequestHandler(nullptr);
    platform::SetStateProvider(nullptr);
  }
  platform::Shutdown();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The messages below in the desktop's language, as the platform will
  // choose it (a headless run keeps them as written).
  platform::SetLanguageOfRun("", platform::RunsReproducibly(args));
  // Parse translates its error texts as it builds them, so the language has to be set before this
  // call.
  const CommandLine cl = Parse(args);
  if (cl.help) {
    std::fputs(Usage().c_str(), stdout);
    return 0;
  }
  if (cl.version) {
    std::printf("kivora-setup %s\n", KIVORA_VERSION);
    return 0;
  }
  if (!cl.error.empty()) {
    std::fprintf(stderr, "kivora-setup: %s\n\n%s", cl.error.c_str(), Usage().c_str());
    return 2;
  }
  setup::SetupEnvironment env = setup::DefaultEnvironment();
  if (!cl.source.empty()) {
    if (!platform::IsDirectory(cl.source)) {
      std::fprintf(stderr, "kivora-setup: %s\n",
                   platform::FillIn(platform::TrUtf8("%s is not a folder"), {cl.source}).c_str());
      return 2;
    }
    // Absolute, so that a game registered where it lies is found from the menu.
    char resolved[PATH_MAX];
    // realpath returns null on failure, and then the folder is kept as typed. From /mnt/cd,
    // "--source ." becomes "/mnt/cd".
    env.sourceFolder = realpath(cl.source.c_str(), resolved) ? std::string(resolved) : cl.source;
  }
  // The terminal's language for the pages' texts; a window run takes it as
  // the platform starts.
  if (cl.batch) {
    platform::SetLanguage(platform::ChooseLanguage("", &platform::EnvironmentVariable));
    return setup::RunBatch(cl.batchOptions, std::move(env), std::cin, std::cout, std::cerr);
  }
  return RunWindow(cl, std::move(env));
}
