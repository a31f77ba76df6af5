// Recording of play as an input script.
#include "platform/backends/PlayRecorder.h"

#include <ctime>

#include "platform/Files.h"
#include "platform/System.h"
#include "platform/Translation.h"

namespace platform::detail {

// Turns each delivery into a ScriptEvent and sends it through Write, which does nothing while no
// file is open. Events carry the time last given to SetTime, except answers and dialogs, which
// carry their opening time. Typed characters wait in text_ until the time changes or another kind
// of event arrives, so the lines keep the order of play. Finish writes what is pending and the
// closing quit; calling it from the destructor adds nothing after an explicit Finish, because
// file_ is null by then.
PlayRecorder::~PlayRecorder() { Finish(); }

bool PlayRecorder::Open(const std::string& path, uint64_t seed, bool inWindow, bool joystick,
                        std::string* error) {
  file_ = std::fopen(path.c_str(), "w");
  if (file_ == nullptr) {
    if (error) *error = FillIn(TrUtf8("cannot write the recording %s"), {path});
    return false;
  }
  path_ = path;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  std::fprintf(file_,
               "# Play recorded by kivora %s on %s.\n"
               "# Replay: kivora --headless --input THIS_FILE --dump-state OUT.json GAME_FOLDER\n",
               KIVORA_VERSION, stamp);
  now_ = 0;
  pointer_.reset();
  quitWritten_ = false;
  Write({0, ScriptEventKind::Seed, 0, 0, 0, 0, std::to_string(seed), 0});
  if (inWindow) Write({0, ScriptEventKind::Window, 0, 0, 0, 0, {}, 0});
  if (joystick) Write({0, ScriptEventKind::Joystick, 0, 0, 0, 0, {}, 0});
  return true;
}

void PlayRecorder::Finish() {
  if (file_ == nullptr) return;
  // Needed even though Write flushes too: with the quit already written, no further Write follows
  // here.
  FlushText();
  // The game ended here: so does the replay (a game that ended by itself
  // never reaches this line).
  if (!quitWritten_) Write({now_, ScriptEventKind::Quit, 0, 0, 0, 0, {}, 0});
  if (std::fclose(file_) != 0) Log("kivora: cannot finish the recording " + path_);
  file_ = nullptr;
  Log("kivora: play recorded in " + path_);
}

void PlayRecorder::Write(const ScriptEvent& event) {
  if (file_ == nullptr) return;
  // Pending characters came earlier, so they go out first. FlushText comes back into Write with a
  // Text event, which skips this step.
  if (event.kind != ScriptEventKind::Text) FlushText();
  std::string error;
  const std::string lines = WriteScriptLines(event, &error);
  if (lines.empty() && !error.empty()) {
    // Kept as a comment: the replay goes astray here, and says why.
    std::fprintf(file_, "# %u not recorded: %s\n", event.time, error.c_str());
  } else {
    std::fputs(lines.c_str(), file_);
  }
  // A crash must not lose what was played: the report needs it most then.
  std::fflush(file_);
}

void PlayRecorder::FlushText() {
  if (text_.empty()) return;
  const std::string text = std::move(text_);
  // A moved-from string has no guaranteed content; the emptiness test above relies on this clear.
  text_.clear();
  // Stamped with the time of typing, as the clock may have moved on: text typed at 100 and flushed
  // by a key at 150 still says 100.
  Write({textTime_, ScriptEventKind::Text, 0, 0, 0, 0, text, 0});
}

void PlayRecorder::Key(int vk, bool down, bool repeat) {
  Write({now_,
         down ? ScriptEventKind::KeyDown : ScriptEventKind::KeyUp,
         vk,
         down && repeat ? 1 : 0,
         0,
         0,
         {},
         0});
}

void PlayRecorder::MouseMove(int x, int y) {
  pointer_ = Point{x, y};
  Write({now_, ScriptEventKind::MouseMove, x, y, 0, 0, {}, 0});
}

void PlayRecorder::MouseButton(int button, bool down, int x, int y, bool doubleClick) {
  pointer_ = Point{x, y};
  Write({now_,
         down ? ScriptEventKind::MouseDown : ScriptEventKind::MouseUp,
         x,
         y,
         button,
         doubleClick ? 1 : 0,
         {},
         0});
}

void PlayRecorder::Text(std::string_view utf8Character) {
  // "a" and "b" at time 100 become one line "ab"; a "c" at 116 first writes that line and then
  // starts a new one.
  if (!text_.empty() && textTime_ != now_) FlushText();
  textTime_ = now_;
  text_ += utf8Character;
}

void PlayRecorder::Close() { Write({now_, ScriptEventKind::Close, 0, 0, 0, 0, {}, 0}); }

void PlayRecorder::Joystick(int bits) {
  Write({now_, ScriptEventKind::Joystick, bits, 0, 0, 0, {}, 0});
}

void PlayRecorder::Quit() {
  // Keeps Finish from adding a second quit. The file stays open until Finish.
  quitWritten_ = true;
  Write({now_, ScriptEventKind::Quit, 0, 0, 0, 0, {}, 0});
}

void PlayRecorder::Answer(int id, uint32_t openedAt) {
  Write({openedAt, ScriptEventKind::Answer, id, 0, 0, 0, {}, 0});
}

// A chosen path is written with 0 and its name, no path with 1 and an empty name.
void PlayRecorder::Dialog(const std::optional<std::string>& path, uint32_t openedAt) {
  if (path) {
    // A file of the game's own folder is named as such, so that the
    // recording replays in any copy of the game.
    std::string named = *path;
    const std::string folder = CurrentDirectory();
    // With the folder /games/a, /games/a/save.dat becomes the prefix plus save.dat. The added
    // slash keeps /games/ab/save.dat out, and the size test leaves at least one character for the
    // name.
    if (!folder.empty() && named.size() > folder.size() + 1 && named.rfind(folder + "/", 0) == 0)
      named = std::string(kGameFolderPrefix) + named.substr(folder.size() + 1);
    Write({openedAt, ScriptEventKind::Dialog, 0, 0, 0, 0, named, 0});
  } else
    Write({openedAt, ScriptEventKind::Dialog, 1, 0, 0, 0, {}, 0});
}

}  // namespace platform::detail
