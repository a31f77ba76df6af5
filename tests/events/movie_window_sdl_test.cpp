// The demo's pictures, a dusk tone and its opening movie in a real SDL window
// (ctest runs this under xvfb-run): screenshots of each are written to
// screenshots/ in the build folder for a person to look at, and the movie's
// pictures are checked where they must be.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "game/audio/Music.h"
#include "game/events/Movie.h"
#include "game/events/Pictures.h"
#include "game/graphics/Bitmap.h"
#include "game/graphics/MovieWindow.h"
#include "game/graphics/Screen.h"
#include "game/graphics/Transitions.h"
#include "game/ui/Toolkit.h"
#include "platform/Display.h"
#include "platform/Messages.h"
#include "platform/System.h"
#include "tests/platform/sdl_window_fixture.h"

namespace {

class GameWindowStandIn;

// What the game window does for the commands, without a field: the field
// is a flat colour.
class Host : public events::PictureHost, public ui::ToolkitHost {
 public:
  Host(graphics::Screen& s, ui::Toolkit& t, audio::Music& m) : screen_(s), toolkit_(t), music_(m) {}
  graphics::Screen& Screen() override { return screen_; }
  ui::Toolkit& Toolkit() override { return toolkit_; }
  events::PictureState& Pictures() override { return pictures_; }
  void ShowField() override {}
  void RedrawField() override {}
  audio::Music& Music() override { return music_; }
  void DestroySoundSystem() override {}
  void CreateSoundSystem() override {}
  std::unique_ptr<graphics::MovieWindow>& MovieSlot() override { return movie; }
  bool MovieWindowOpen() const override { return movie != nullptr; }
  std::unique_ptr<graphics::MovieWindow> movie;

 private:
  graphics::Screen& screen_;
  ui::Toolkit& toolkit_;
  audio::Music& music_;
  events::PictureState pictures_;
};

class GameWindowStandIn : public platform::Window {
 public:
  Host* host = nullptr;
  std::function<void()> onTimer;
  intptr_t WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) override {
    if (msg == platform::WM_USER + 4 && wparam == 2 && host) {
      events::CloseMovie(*host);
      return 0;
    }
    if (msg == platform::MM_MCINOTIFY && host) {
      events::CloseMovie(*host);
      return 0;
    }
    if (msg == platform::WM_TIMER) {
      KillTimer(wparam);
      if (onTimer) onTimer();
      return 0;
    }
    return DefWindowProc(msg, wparam, lparam);
  }
};

class MovieInAWindow : public platform::SdlWindowTest<platform::Window> {
 protected:
  void TearDown() override {
    if (game_.IsCreated()) game_.Destroy();
    SdlWindowTest::TearDown();
  }
  GameWindowStandIn game_;
};

std::string Shot(const std::string& name) {
  const std::string folder = std::string(KIVORA_BINARY_DIR) + "/screenshots";
  std::filesystem::create_directories(folder);
  std::string path = folder + "/" + name;
  EXPECT_TRUE(platform::WriteScreenshot(path)) << path;
  return path;
}

TEST_F(MovieInAWindow, DemoOpeningPicturesDuskAndMovie) {
  const std::string demo = std::string(KIVORA_BINARY_DIR) + "/demo-game";
  if (!std::filesystem::exists(demo + "/OPENING.AVI")) GTEST_SKIP() << "the demo game is not built";
  ASSERT_TRUE(game_.Create(&root_, {0, 0, 640, 480},
                           platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_PICTURE));
  game_.SetFocus();
  graphics::Screen screen(&game_, false);
  ui::Toolkit toolkit(game_);
  audio::Music music(demo, &game_, nullptr, nullptr);
  Host host(screen, toolkit, music);
  toolkit.SetHost(&host);
  game_.host = &host;
  game::GameState state;
  game::GameData data;
  data.gameFolder = demo;
  graphics::ResetGamePalette(screen, true, false, demo);

  // Two pictures on black before the first map, the second by a dissolve.
  events::ShowPicture(state, data, host, "SCENE1.bmp", events::kPictureOnBlack | (4 << 4));
  EXPECT_EQ(state.screenState, game::ScreenState::PictureBeforeFirstMap);
  Pump(200);
  Shot("picture-on-black.png");
  events::ShowPicture(state, data, host, "SCENE2.bmp",
                      events::kPictureOnBlack | (4 << 4) | (1u << 16));
  Pump(200);
  Shot("second-picture.png");

  // A dusk tone over it.
  events::TintScreen(state, host, 5, 110 | (70u << 8) | (60u << 16));
  Pump(200);
  Shot("dusk.png");

  // The opening movie, centred, then scaled on black.
  game_.onTimer = [] {
    Shot("movie.png");
    // What the X server shows, when ffmpeg can grab it.
    if (const char* display = std::getenv("DISPLAY")) {
      const std::string command = std::string("ffmpeg -v quiet -y -f x11grab -i ") + display +
                                  " -frames:v 1 \"" + KIVORA_BINARY_DIR +
                                  "/screenshots/x11-movie.png\"";
      if (std::system(command.c_str()) != 0) platform::Log("no grab of the X screen");
    }
  };
  game_.SetTimer(1, 2000);
  const uint32_t start = platform::Ticks();
  events::PlayMovie(state, data, host, "OPENING.AVI", 4 << 4);
  EXPECT_GE(platform::Ticks() - start, 2900u) << "played to its end";
  EXPECT_EQ(host.movie, nullptr);
  std::vector<uint32_t> frame;
  game_.onTimer = [&] {
    Shot("movie-scaled.png");
    platform::GetDisplay().Compose(frame);
  };
  game_.SetTimer(1, 2000);
  events::PlayMovie(state, data, host, "OPENING.AVI",
                    events::kMovieOnBlack | graphics::kMovieScaled);
  ASSERT_EQ(frame.size(), 640u * 480u);
  // The sun has risen into the middle of the scaled picture by then: bright
  // pixels there, and the whole width is movie (no black bars at the sides).
  const uint32_t centre = frame[static_cast<size_t>(240) * 640 + 320];
  EXPECT_GT(((centre >> 16) & 0xFF) + ((centre >> 8) & 0xFF), 300u) << std::hex << centre;
  EXPECT_NE(frame[static_cast<size_t>(240) * 640 + 2] & 0xFFFFFF, 0u);
  Pump(200);
  Shot("after-movie.png");

  // And the mosaic takes the picture off.
  events::EraseField(state, data, host, 13);
  Pump(100);
  Shot("erased.png");
  toolkit.SetHost(nullptr);
  game_.host = nullptr;
}

}  // namespace
