// The settings file: reading it into the options, and updating remembered
// values without disturbing what the user wrote.
#include "platform/Settings.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "platform/Files.h"
#include "platform/Keys.h"
#include "platform/Translation.h"
#include "platform/Utf8.h"

namespace platform {

namespace {

// Reads settings text into the options and edits that text in place when values are to be
// remembered. ApplySettingsText walks the lines, picks those that hold for one game and hands each
// to ApplySetting, collecting problems instead of stopping at them. RememberSettings goes the
// other way: it reads the file up to this size, passes the text through UpdateSettingsText once
// per value and writes the result back. The launcher's folder list lives in the same text but has
// its own reader and writer, which look only at the lines before the first section. The editing
// functions take text and return text; they touch no file.
constexpr size_t kMaxSettingsBytes = 1u << 20;

// Returns a view into the caller's text, so it is valid only as long as that text is. A carriage
// return is stripped at the end only, which lets files with CRLF line ends read like any other.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Changes ASCII letters only, byte by byte, so UTF-8 text stays intact, the length stays the same
// and the locale plays no part.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Writes out only on success, so a rejected value leaves the option as it was.
bool Number(std::string_view text, long lo, long hi, int& out) {
  const std::string s(Trim(text));
  if (s.empty()) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old error would
  // otherwise reject a good number. The test of *end below refuses trailing text such as "12px".
  errno = 0;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  out = static_cast<int>(v);
  return true;
}

bool YesNo(std::string_view text, bool& out) {
  const std::string v = Lower(Trim(text));
  if (v == "yes" || v == "true" || v == "on" || v == "1") return out = true, true;
  if (v == "no" || v == "false" || v == "off" || v == "0") return out = false, true;
  return false;
}

// Splits at spaces, tabs and commas. Runs of separators give no empty words, so "Up,  W" yields
// "Up" and "W".
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == ',') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// Finds the index that is both the PlayerAction value and the position in the key and pad
// bindings. Case is ignored and a hyphen counts as an underscore, so "Fast-Forward" matches
// "fast_forward".
int ActionFromName(std::string_view name) {
  std::string n = Lower(name);
  for (char& c : n)
    if (c == '-') c = '_';
  for (int i = 0; i < kPlayerActionCount; ++i)
    if (n == PlayerActionName(static_cast<PlayerAction>(i))) return i;
  return -1;
}

// Only a leading "~/" is expanded; "~name/x" comes back unchanged, as does any path when HOME is
// unset or empty. The slash is kept from the path: with HOME=/h, "~/a" becomes "/h/a".
std::string ExpandHome(std::string_view path) {
  if (path.size() >= 2 && path[0] == '~' && path[1] == '/') {
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + std::string(path.substr(1));
  }
  return std::string(path);
}

// The one pictures folder of the desktop: $XDG_PICTURES_DIR, else the line
// of ~/.config/user-dirs.dirs, else ~/Pictures. Only absolute folders count.
std::string PicturesFolder() {
  const char* home = std::getenv("HOME");
  const std::string homeDir = home && *home ? home : "/tmp";
  if (const char* env = std::getenv("XDG_PICTURES_DIR"); env && env[0] == '/') return env;
  if (auto bytes = ReadWholeFile(JoinPath(UserConfigFolder(), "user-dirs.dirs"), 64 << 10)) {
    std::istringstream in(std::string(bytes->begin(), bytes->end()));
    std::string line;
    while (std::getline(in, line)) {
      // The prefix includes the opening quote, and the size test below asks for one character
      // more, so that the opening quote cannot pass for the closing one.
      const std::string prefix = "XDG_PICTURES_DIR=\"";
      if (line.rfind(prefix, 0) != 0 || line.size() < prefix.size() + 1 || line.back() != '"')
        continue;
      std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
      // The five characters of $HOME are replaced by the home folder, so "$HOME/Art" becomes
      // "/h/Art" for a home of /h. A value that is still not absolute, or that contains "/../", is
      // passed over and the search goes on.
      if (value.rfind("$HOME", 0) == 0) value.replace(0, 5, homeDir);
      if (!value.empty() && value[0] == '/' && value.find("/../") == std::string::npos)
        return value;
    }
  }
  return JoinPath(homeDir, "Pictures");
}

// The first lines of a new settings file, in the player's language.
std::string Header() {
  return TrUtf8(
      "# Kivora settings. Lines before any [section] hold for every game; a\n"
      "# section named like a game's folder holds for that game only. Every key\n"
      "# is also a command-line option (kivora --help), which wins over this file.\n"
      "#\n");
}

}  // namespace

// Describes the settings for people: name, form of the value and help text. UpdateSettingsText
// writes them as comments into a new file. Parsing does not use this list, so a new setting needs
// a branch in ApplySetting as well as an entry here.
std::vector<SettingKey> SettingKeys() {
  return {
      {"scale", "N", TrUtf8("window scale 1-16 (default: the largest that fits)")},
      {"fullscreen", "yes|no", TrUtf8("start full-screen or in a window")},
      {"scaling", "integer|fit|stretch", TrUtf8("full-screen scaling (default integer)")},
      {"filter", "sharp|nearest|smooth", TrUtf8("how fit and stretch scale (default sharp)")},
      {"text", "solid|smooth", TrUtf8("text look: solid pixels or antialiased (default solid)")},
      {"language", "ja|en",
       TrUtf8("language of the player's own boxes and pages (default: the desktop's)")},
      {"soundfont", "FILE", TrUtf8("General MIDI SoundFont for MIDI music")},
      {"midi", "synth|alsa:CLIENT:PORT|none", TrUtf8("where MIDI music goes (--midi list)")},
      {"music_volume", "0-100", TrUtf8("music volume in percent")},
      {"effect_volume", "0-100", TrUtf8("sound effect volume in percent")},
      {"fast_forward_speed", "2-16", TrUtf8("how much faster fast-forward runs (default 4)")},
      {"mute_on_focus_loss", "yes|no", TrUtf8("silence while the window is not focused")},
      {"pause_on_focus_loss", "yes|no", TrUtf8("stop the game while the window is not focused")},
      {"key.ACTION", "KEYS",
       TrUtf8("keys of an action (up, down, left, right, confirm, cancel, "
              "mode_switch, fast_forward, fast_forward_toggle, screenshot)")},
      {"pad.ACTION", "BUTTONS",
       TrUtf8("controller buttons of an action (a, b, x, y, back, start, "
              "leftshoulder, rightshoulder, dpup, ...)")},
      {"notices", "yes|no", TrUtf8("short notices over the picture (saved, screenshot, speed)")},
      {"window", "X,Y,W,H", TrUtf8("where the window was last (remembered per game)")},
      {"game", "FOLDER",
       TrUtf8("a game folder the launcher lists (one line each, before any section)")},
  };
}

// Applies one key and value to the options. On failure it returns false, puts the reason in why
// unless that is null, and leaves the options unchanged. Keywords are compared in lower case
// through v, while file names and key names are taken from value, which keeps its case.
bool ApplySetting(Options& o, std::string_view keyText, std::string_view valueText,
                  std::string* why) {
  Comforts& c = o.comforts;
  const std::string key = Lower(Trim(keyText));
  const std::string_view value = Trim(valueText);
  const std::string v = Lower(value);
  auto fail = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  bool flag = false;
  if (key == "scale") {
    if (!Number(value, 1, 16, o.scale)) return fail(TrUtf8("scale needs a number from 1 to 16"));
  } else if (key == "fullscreen") {
    if (!YesNo(value, flag)) return fail(TrUtf8("fullscreen needs yes or no"));
    // Both flags are set each time, so a later line fully reverses an earlier one, as when a
    // game's section says no after the general part said yes.
    o.forceFullscreen = flag;
    o.forceWindow = !flag;
  } else if (key == "scaling") {
    if (v == "integer")
      c.scaling = ScalingMode::Integer;
    else if (v == "fit")
      c.scaling = ScalingMode::Fit;
    else if (v == "stretch")
      c.scaling = ScalingMode::Stretch;
    else
      return fail(TrUtf8("scaling needs integer, fit or stretch"));
  } else if (key == "filter") {
    if (v == "sharp")
      c.filter = ScalingFilter::Sharp;
    else if (v == "nearest")
      c.filter = ScalingFilter::Nearest;
    else if (v == "smooth")
      c.filter = ScalingFilter::Smooth;
    else
      return fail(TrUtf8("filter needs sharp, nearest or smooth"));
  } else if (key == "text") {
    if (v == "solid")
      c.text = TextLook::Solid;
    else if (v == "smooth")
      c.text = TextLook::Smooth;
    else
      return fail(TrUtf8("text needs solid or smooth"));
  } else if (key == "language") {
    if (v != "ja" && v != "en") return fail(TrUtf8("language needs ja or en"));
    c.language = std::string(v);
  } else if (key == "soundfont") {
    if (value.empty()) return fail(TrUtf8("soundfont needs a file"));
    o.soundfont = ExpandHome(value);
  } else if (key == "midi") {
    if (v == "synth" || v == "fluidsynth") {
      // An empty midiOut stands for the built-in choice, synth.
      c.midiOut.clear();
    } else if (v == "none") {
      c.midiOut = "none";
    } else if (v.rfind("alsa:", 0) == 0) {
      int client = 0, port = 0;
      // Lower keeps the length, so the offset found in v also fits value. For "alsa:128:0" the
      // rest is "128:0", split into client 128 and port 0. In "alsa:1:2:3" the port would be
      // "2:3", which Number refuses.
      const std::string rest(value.substr(5));
      const size_t colon = rest.find(':');
      if (colon == std::string::npos || !Number(rest.substr(0, colon), 0, 255, client) ||
          !Number(rest.substr(colon + 1), 0, 255, port))
        return fail(TrUtf8("midi alsa: needs a client and a port number, as in alsa:128:0"));
      // Rebuilt from the parsed numbers, so spaces or leading zeros in the file do not reach the
      // stored form.
      c.midiOut = "alsa:" + std::to_string(client) + ":" + std::to_string(port);
    } else {
      return fail(TrUtf8("midi needs synth, none or alsa:CLIENT:PORT"));
    }
  } else if (key == "music_volume") {
    if (!Number(value, 0, 100, c.musicVolume)) return fail(TrUtf8("music_volume needs 0 to 100"));
  } else if (key == "effect_volume") {
    if (!Number(value, 0, 100, c.effectVolume)) return fail(TrUtf8("effect_volume needs 0 to 100"));
  } else if (key == "fast_forward_speed") {
    if (!Number(value, 2, 16, c.fastForwardSpeed))
      return fail(TrUtf8("fast_forward_speed needs 2 to 16"));
  } else if (key == "mute_on_focus_loss") {
    if (!YesNo(value, c.muteOnFocusLoss)) return fail(TrUtf8("mute_on_focus_loss needs yes or no"));
  } else if (key == "pause_on_focus_loss") {
    if (!YesNo(value, c.pauseOnFocusLoss))
      return fail(TrUtf8("pause_on_focus_loss needs yes or no"));
  } else if (key == "notices") {
    if (!YesNo(value, c.notices)) return fail(TrUtf8("notices needs yes or no"));
  } else if (key == "game") {
    // The launcher's list (LauncherFolders); no setting of a running game.
    if (value.empty()) return fail(TrUtf8("game needs a folder"));
  } else if (key.rfind("key.", 0) == 0 || key.rfind("pad.", 0) == 0) {
    // Both prefixes are four characters long, so the first letter tells them apart and substr(4)
    // gives the action for either.
    const bool pad = key[0] == 'p';
    const int action = ActionFromName(std::string_view(key).substr(4));
    if (action < 0) return fail(FillIn(TrUtf8("no action named \"%s\""), {key.substr(4)}));
    std::vector<int> bound;
    for (const std::string& word : Words(value)) {
      // "none" adds no code. Alone it leaves the list empty, which unbinds the action; next to
      // real names it has no effect.
      if (Lower(word) == "none") continue;
      const int code = pad ? PadButtonFromName(Lower(word)) : KeyFromName(word.c_str());
      if (code < 0)
        return fail(FillIn(
            pad ? TrUtf8("no controller button named \"%s\"") : TrUtf8("no key named \"%s\""),
            {word}));
      bound.push_back(code);
    }
    // An empty list is accepted only when the value is exactly "none", so a line left blank after
    // the equals sign is reported instead of silently unbinding the action. An accepted list
    // replaces the earlier bindings and does not add to them.
    if (bound.empty() && Lower(value) != "none")
      return fail(FillIn(pad ? TrUtf8("%s names no button (write none to unbind)")
                             : TrUtf8("%s names no key (write none to unbind)"),
                         {key}));
    (pad ? c.pad : c.keys)[static_cast<size_t>(action)] = bound;
  } else if (key == "window") {
    // Parsed into a local array first, so that one bad part does not leave a half-changed window
    // position. The position may be negative, but width and height must be at least 1.
    int n[4] = {0, 0, 0, 0};
    const std::vector<std::string> parts = Words(value);
    if (parts.size() != 4 || !Number(parts[0], -100000, 100000, n[0]) ||
        !Number(parts[1], -100000, 100000, n[1]) || !Number(parts[2], 1, 100000, n[2]) ||
        !Number(parts[3], 1, 100000, n[3]))
      return fail(TrUtf8("window needs X,Y,WIDTH,HEIGHT"));
    c.windowX = n[0];
    c.windowY = n[1];
    c.windowWidth = n[2];
    c.windowHeight = n[3];
  } else {
    return fail(FillIn(TrUtf8("unknown setting \"%s\""), {Trim(keyText)}));
  }
  return true;
}

// Applies the lines before any section and those of the named section, in file order. General
// lines can only stand first, so a game's own value wins over them. The result holds one message
// per rejected line, and the other lines still take effect.
std::vector<std::string> ApplySettingsText(Options& options, std::string_view text,
                                           std::string_view section, std::string_view fileName) {
  std::vector<std::string> problems;
  bool applies = true;  // before any section: every game
  int lineNumber = 0;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view raw = text.substr(at, end - at);
    at = end + 1;
    ++lineNumber;
    // A final line feed leaves an empty remainder that is no line of its own. For "a\n" the second
    // pass starts at 2, the size of the text, and ends here.
    if (at > text.size() && raw.empty()) break;
    auto report = [&](const std::string& what) {
      problems.push_back(
          FillIn(TrUtf8("%s line %s: %s"), {fileName, std::to_string(lineNumber), what}));
    };
    if (!IsUtf8(raw)) {
      // Bad text in another game's section is passed over without a message, since it does not
      // concern this game.
      if (applies) report(TrUtf8("not UTF-8 text; line skipped"));
      // A broken header names no game: what follows is nobody's.
      if (!Trim(raw).empty() && Trim(raw)[0] == '[') applies = false;
      continue;
    }
    const std::string_view line = Trim(raw);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      if (line.back() != ']') {
        report(TrUtf8("a section header ends with ]"));
        // The header's name cannot be relied on, so its lines go to no game until the next header.
        applies = false;
        continue;
      }
      // The name must match in case, but spaces inside the brackets do not count. A section may
      // come more than once, and each part with this name applies.
      applies = Trim(line.substr(1, line.size() - 2)) == section;
      continue;
    }
    if (!applies) continue;
    // Splits at the first equals sign, so a value may contain others.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      report(TrUtf8("expected key = value"));
      continue;
    }
    std::string why;
    if (!ApplySetting(options, line.substr(0, eq), line.substr(eq + 1), &why)) report(why);
  }
  return problems;
}

// Turns a game's folder path into the name used in its section header: "/games/Foo/" gives "Foo".
// Reading and writing must both use this name, or remembered values would not be found again. The
// result is never empty; "/" gives "_".
std::string GameSectionName(std::string_view gameFolder) {
  while (gameFolder.size() > 1 && gameFolder.back() == '/') gameFolder.remove_suffix(1);
  const size_t slash = gameFolder.rfind('/');
  std::string name(slash == std::string_view::npos ? gameFolder : gameFolder.substr(slash + 1));
  // A folder name is the user's, but it must not be able to write other lines
  // or sections into the file.
  for (char& ch : name) {
    // A plain char may be signed, and the bytes of UTF-8 letters would then be negative and fall
    // under the control-character test.
    const auto u = static_cast<unsigned char>(ch);
    if (u < 0x20 || u == 0x7F || ch == '[' || ch == ']') ch = '_';
  }
  // ApplySettingsText skips lines that are not UTF-8, so a header with such a name would never
  // match. Replacing the high bytes keeps the name usable.
  if (!IsUtf8(name)) {
    for (char& ch : name)
      if (static_cast<unsigned char>(ch) >= 0x80) ch = '_';
  }
  // Spaces around a name do not survive a header line.
  name = std::string(Trim(name));
  if (name.empty()) name = "_";
  return name;
}

std::string ConfigFolder() { return JoinPath(UserConfigFolder(), "Kivora"); }
std::string SettingsFilePath() { return JoinPath(ConfigFolder(), "kivora.ini"); }
std::string ScreenshotFolder() { return JoinPath(PicturesFolder(), "Kivora"); }

// Sets one key in one section and returns the whole new text, keeping comments, blank lines and
// other sections. Empty text starts from the header and a commented list of settings. The section
// must be given as it reads after trimming, as GameSectionName returns it, or its header is not
// recognized.
std::string UpdateSettingsText(std::string_view text, std::string_view section,
                               std::string_view key, std::string_view value) {
  std::vector<std::string> lines;
  if (text.empty()) {
    std::string header = Header();
    for (const SettingKey& k : SettingKeys())
      header += std::string("# ") + k.name + " = " + k.value + "\n#     " + k.help + "\n";
    size_t at = 0;
    while (at < header.size()) {
      const size_t end = header.find('\n', at);
      // The header text ends with a line feed, so find succeeds for each line here. The loop for
      // existing text below must also cope with a last line that has none.
      lines.push_back(header.substr(at, end - at));
      at = end + 1;
    }
  } else {
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string_view::npos) end = text.size();
      lines.emplace_back(text.substr(at, end - at));
      at = end + 1;
    }
  }
  const std::string wanted = Lower(key);
  const std::string entry = std::string(key) + " = " + std::string(value);
  // The first line of the key in the section is replaced and any later one
  // (the section may come more than once) removed, so that the value read
  // back is the one written.
  bool inSection = false;
  bool written = false;
  long sectionEnd = -1;  // after the last line of the section's first part
  bool firstPart = false;
  std::vector<std::string> kept;
  for (std::string& l : lines) {
    // This is a view into l, so all tests on it must be done before l is moved into kept.
    const std::string_view line = Trim(l);
    if (!line.empty() && line[0] == '[') {
      const bool ours = line.back() == ']' && Trim(line.substr(1, line.size() - 2)) == section;
      // True only for the first header with this name; later parts of the same section are
      // searched for the key but do not move the insertion point.
      firstPart = ours && !inSection && sectionEnd < 0;
      inSection = ours;
      kept.push_back(std::move(l));
      if (firstPart) sectionEnd = static_cast<long>(kept.size());
      continue;
    }
    if (inSection && !line.empty() && line[0] != '#' && line[0] != ';') {
      const size_t eq = line.find('=');
      if (eq != std::string_view::npos && Lower(Trim(line.substr(0, eq))) == wanted) {
        // The new entry already stands at the first occurrence, so this duplicate is dropped.
        // Otherwise it would be read later and override the new value.
        if (written) continue;
        written = true;
        kept.push_back(entry);
        continue;
      }
      kept.push_back(std::move(l));
      // Moves only past setting lines, not blanks or comments, so a new entry joins the settings
      // above the gap. For "[Foo]", "scale = 2", a blank line and "[Bar]", sectionEnd is 2 and the
      // entry goes before the blank line.
      if (firstPart) sectionEnd = static_cast<long>(kept.size());
      continue;
    }
    kept.push_back(std::move(l));
  }
  lines = std::move(kept);
  if (!written && sectionEnd >= 0) {
    lines.insert(lines.begin() + sectionEnd, entry);
  } else if (!written) {
    // Sets the new section off with a blank line unless the text already ends with one.
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
    lines.push_back("[" + std::string(section) + "]");
    lines.push_back(entry);
  }
  std::string out;
  // Each line gets a line feed, so the result ends with one even if the input did not.
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

namespace {

// The lines of a text, without their line feeds.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// The folder of a "game = FOLDER" line, nullopt for any other line.
std::optional<std::string> GameLineFolder(std::string_view raw) {
  const std::string_view line = Trim(raw);
  if (line.empty() || line[0] == '#' || line[0] == ';') return std::nullopt;
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos || Lower(Trim(line.substr(0, eq))) != "game")
    return std::nullopt;
  // May be an empty string, as for "game =". It still counts as a game line, so
  // UpdateLauncherFolders removes it, while LauncherFolders skips it.
  return std::string(Trim(line.substr(eq + 1)));
}

}  // namespace

// Lists the folders in file order. Duplicates are compared after the home folder is expanded, so
// "~/g" and "/h/g" count as one when HOME is /h; differently written paths to the same folder are
// not merged.
std::vector<std::string> LauncherFolders(std::string_view text) {
  std::vector<std::string> out;
  for (const std::string& raw : SplitLines(text)) {
    const std::string_view line = Trim(raw);
    // Tested before the UTF-8 check, so that even a header with broken text ends the general part.
    if (!line.empty() && line[0] == '[') break;  // the part for every game ends here
    if (!IsUtf8(raw)) continue;
    std::optional<std::string> folder = GameLineFolder(raw);
    if (!folder || folder->empty()) continue;
    std::string path = ExpandHome(*folder);
    if (std::find(out.begin(), out.end(), path) == out.end()) out.push_back(std::move(path));
  }
  return out;
}

// Replaces the game lines of the general part with the given folders and keeps the other lines in
// order. An empty list removes them all. Game lines inside sections stay, as LauncherFolders does
// not read them.
std::string UpdateLauncherFolders(std::string_view text, const std::vector<std::string>& folders) {
  std::vector<std::string> lines;
  if (text.empty()) {
    lines = SplitLines(Header());
  } else {
    lines = SplitLines(text);
  }
  // The list goes where its first line stood, else before the first section.
  std::vector<std::string> kept;
  // Counts lines already kept, not lines read, so removed lines do not shift it. With "a", "game =
  // x", "b", "game = y", kept is "a", "b" and at is 1, which puts the new list between them.
  long at = -1;
  bool global = true;
  for (std::string& l : lines) {
    const std::string_view line = Trim(l);
    if (!line.empty() && line[0] == '[') {
      // With no game line so far, the list must go before this header, since after it the lines
      // would belong to that section.
      if (global && at < 0) at = static_cast<long>(kept.size());
      global = false;
    }
    if (global && GameLineFolder(l)) {
      if (at < 0) at = static_cast<long>(kept.size());
      continue;
    }
    kept.push_back(std::move(l));
  }
  // Neither a game line nor a section was found, so the list goes at the end.
  if (at < 0) at = static_cast<long>(kept.size());
  std::vector<std::string> entries;
  for (const std::string& f : folders) {
    // A line feed in a folder name would write a line of its own.
    if (f.empty() || f.find_first_of("\r\n") != std::string::npos) continue;
    entries.push_back("game = " + f);
  }
  // A section that follows keeps a blank line before it.
  if (!entries.empty() && at < static_cast<long>(kept.size()) && !Trim(kept[at]).empty() &&
      Trim(kept[at])[0] == '[')
    entries.emplace_back();
  kept.insert(kept.begin() + at, entries.begin(), entries.end());
  std::string out;
  for (const std::string& l : kept) out += l + "\n";
  return out;
}

// Stores the pairs in the section of the current game. Returns false without writing when no file
// or section is set, or when an existing file cannot be read; otherwise it returns the result of
// the write.
bool RememberSettings(const Options& options,
                      const std::vector<std::pair<std::string, std::string>>& values) {
  const Comforts& c = options.comforts;
  if (c.settingsFile.empty() || c.settingsSection.empty()) return false;
  std::string text;
  // A file that does not exist leaves the text empty, which makes the first update below begin
  // with the header.
  if (auto bytes = ReadWholeFile(c.settingsFile, kMaxSettingsBytes))
    text.assign(bytes->begin(), bytes->end());
  else if (FileExists(c.settingsFile))
    return false;  // there but unreadable or oversized: leave it alone
  // Each update works on the result of the one before, so the file is read once and written once
  // however many values there are. If a key comes twice, the later value stays.
  for (const auto& [key, value] : values)
    text = UpdateSettingsText(text, c.settingsSection, key, value);
  // On a first run the settings folder may not exist yet, and the file could not be created in it.
  MakeDirectories(ParentFolder(c.settingsFile));
  return WriteWholeFile(c.settingsFile, Bytes(text.begin(), text.end()));
}

}  // namespace platform
