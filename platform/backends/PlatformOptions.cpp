// The command-line options of the platform's test interface, parsed here
// once for every program that runs on the platform.
#include <cerrno>
#include <cstdlib>
#include <limits>

#include "platform/System.h"
#include "platform/Translation.h"
#include "platform/backends/Backend.h"

namespace platform {

namespace {

// Parses options one at a time for a caller that walks the argument list. ParsePlatformOption
// looks at args[i], steps i onto the value if the option takes one, and leaves the step past it to
// the caller. Numbers go through ParseNumber, which turns away a sign or leading space that
// strtoll would accept, as well as trailing characters and values out of range, and sets out only
// on success. RunsReproducibly puts the back-end options through the same parser with a scratch
// Options.
bool ParseNumber(const std::string& text, long long lo, long long hi, long long& out) {
  if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

}  // namespace

// i must be a valid index. With {"--seed", "7"} and i = 0 it returns Taken with i = 1. NotOurs
// leaves i and options as they were; Bad leaves options alone, though i may already stand on the
// value.
OptionResult ParsePlatformOption(const std::vector<std::string>& args, size_t& i, Options& options,
                                 std::string* error) {
  const std::string& a = args[i];
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return OptionResult::Bad;
  };
  if (a == "--headless") {
    options.backend = BackendKind::Headless;
    return OptionResult::Taken;
  }
  if (a == "--backend") {
    if (i + 1 >= args.size()) return fail(FillIn(TrUtf8("%s needs a value"), {a}));
    const std::string& name = args[++i];
    // Gathered while searching, so the list is complete exactly when no entry matched and the
    // message needs it.
    std::string names;
    for (const detail::BackendEntry& entry : detail::RegisteredBackends()) {
      if (name == entry.name) {
        options.backend = name;
        return OptionResult::Taken;
      }
      names += names.empty() ? "" : ", ";
      names += entry.name;
    }
    return fail(FillIn(TrUtf8("--backend: no back end named %s (there are %s)"), {name, names}));
  }
  // The options that take plain text differ only in the field they fill; null means the argument
  // is none of them.
  std::string* text = a == "--input"           ? &options.inputScript
                      : a == "--dump-state"    ? &options.dumpState
                      : a == "--screenshot"    ? &options.screenshot
                      : a == "--log"           ? &options.logFile
                      : a == "--audio-capture" ? &options.audioCapture
                                               : nullptr;
  const bool number = a == "--until" || a == "--seed";
  // Decided before looking for a value, so that an unknown last argument is NotOurs and not an
  // option lacking its value.
  if (text == nullptr && !number) return OptionResult::NotOurs;
  if (i + 1 >= args.size()) return fail(FillIn(TrUtf8("%s needs a value"), {a}));
  const std::string& v = args[++i];
  if (text != nullptr) {
    *text = v;
    return OptionResult::Taken;
  }
  long long n = 0;
  if (a == "--until") {
    // The limit is the largest 32-bit time: 4294967295 passes, 4294967296 is refused.
    if (!ParseNumber(v, 0, std::numeric_limits<uint32_t>::max(), n))
      return fail(TrUtf8("--until needs a time in milliseconds"));
    options.untilMs = n;
  } else {
    if (!ParseNumber(v, 0, std::numeric_limits<long long>::max(), n))
      return fail(TrUtf8("--seed needs a non-negative number"));
    options.seed = static_cast<uint64_t>(n);
    // Tells a given seed of 0 apart from no seed at all.
    options.haveSeed = true;
  }
  return OptionResult::Taken;
}

// Errors are dropped here: an unknown back end name leaves the earlier choice standing, and of
// several valid choices the last one counts.
bool RunsReproducibly(const std::vector<std::string>& args) {
  Options seen;
  for (size_t i = 0; i < args.size(); ++i)
    if (args[i] == "--headless" || args[i] == "--backend")
      ParsePlatformOption(args, i, seen, nullptr);
  return RunsReproducibly(seen);
}

std::string PlatformOptionsUsage() {
  std::string text;
  text += UsageRow("--headless", TrUtf8("run without a window on a virtual clock (ignores the\n"
                                        "settings file); the same as --backend headless"));
  text += UsageRow("--backend NAME", TrUtf8("sdl (a window; the default) or headless"));
  text += UsageRow("--input FILE", TrUtf8("scripted input for headless runs"));
  text += UsageRow("--until MS", TrUtf8("end the run at this virtual time"));
  text += UsageRow("--seed N", TrUtf8("seed of the random generator"));
  text += UsageRow("--dump-state FILE", TrUtf8("write the state as JSON at exit"));
  text += UsageRow("--screenshot FILE", TrUtf8("write a PNG of the screen at exit"));
  text += UsageRow("--audio-capture FILE", TrUtf8("write the sound of a headless run as WAV"));
  text += UsageRow("--log FILE", TrUtf8("write the log to FILE as well"));
  return text;
}

}  // namespace platform
