// The window a movie plays in: a child of the game window, placed and sized
// from the movie's own size and the movie command's flags, with the avivideo
// device's video window inside it. The game window keeps at most one in its
// movie slot and destroys it when the movie ends (the device's notification),
// when a confirm breaks it off, or when the script that started it ends.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Types.h"
#include "platform/Window.h"

namespace graphics {

// MovieFlags bits.
constexpr uint32_t kMovieScaled = 0x01;   // fill the screen, keeping the proportions
constexpr uint32_t kMovieOnBlack = 0x04;  // the screen around it is black

// The alias of the movie device.
inline constexpr const char* kMovieAlias = "KVMOVIE";

// Where the movie window goes (game-window client coordinates) for a movie
// of width x height: scaled to the screen with bit 0, otherwise by the
// placement code in bits 4..7.
platform::Rect MoviePlacement(int width, int height, uint32_t flags, int parentHeight);

class MovieWindow : public platform::Window {
 public:
  // caption: the application's name, the caption of the set-up's messages.
  MovieWindow(platform::Window& gameWindow, std::string path, uint32_t flags,
              std::string caption = "Kivora");
  // Stops and closes the device, then the window goes.
  ~MovieWindow() override;

  // Creates the window and runs the set-up, which starts the movie. A movie
  // that cannot be opened shows "avi open"; the window then stays (without
  // a device) until its owner destroys it.
  bool Start();

  const std::string& Path() const { return path_; }
  uint32_t MovieFlags() const { return flags_; }
  // The device id of the open movie, 0 when none.
  uint32_t Device() const { return device_; }

  intptr_t WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) override;

 private:
  void SetUp();
  uint32_t Send(const std::string& command, std::string* answer = nullptr);
  void ShowDeviceError(const char* what, uint32_t error);

  platform::Window& gameWindow_;
  std::string path_;
  uint32_t flags_;
  std::string caption_;
  uint32_t device_ = 0;
  int parentHeight_ = 0;
};

}  // namespace graphics
