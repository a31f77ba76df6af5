// Recording of play (--record FILE): what a back end with a player delivers
// to the game, written as an input script as it happens, so that the
// recording replays as a headless run. The back end stamps each delivery
// with the game's clock (SetTime) and runs that clock so that the headless
// one, given the same lines, reaches the same times at the same points.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Types.h"
#include "platform/backends/InputScript.h"
#include "platform/window/InputSink.h"

namespace platform::detail {

class PlayRecorder : public InputObserver {
 public:
  ~PlayRecorder() override;

  // Starts the file: a header, the seed, and a neutral controller when the
  // game will find one (it looks once, at the start).
  bool Open(const std::string& path, uint64_t seed, bool inWindow, bool joystick,
            std::string* error);
  // Ends it with a quit at the time last set, and closes it.
  void Finish();
  bool IsOpen() const { return file_ != nullptr; }

  // The game time stamped on what follows.
  void SetTime(uint32_t ms) { now_ = ms; }
  uint32_t Time() const { return now_; }
  // Where the game last saw the pointer (nullopt: never).
  std::optional<Point> Pointer() const { return pointer_; }

  // InputObserver: the input that reaches the game.
  void Key(int vk, bool down, bool repeat) override;
  void MouseMove(int x, int y) override;
  void MouseButton(int button, bool down, int x, int y, bool doubleClick) override;
  void Text(std::string_view utf8Character) override;
  void Close() override;

  void Joystick(int bits);
  // A signal ended the game here.
  void Quit();
  // A message box or file dialog was answered; openedAt is the game time at
  // which it opened, when a headless run takes the answer.
  void Answer(int id, uint32_t openedAt);
  void Dialog(const std::optional<std::string>& path, uint32_t openedAt);

 private:
  void Write(const ScriptEvent& event);
  void FlushText();

  std::FILE* file_ = nullptr;
  std::string path_;
  uint32_t now_ = 0;
  std::optional<Point> pointer_;
  bool quitWritten_ = false;
  std::string text_;  // characters typed at one time, written as one line
  uint32_t textTime_ = 0;
};

}  // namespace platform::detail
