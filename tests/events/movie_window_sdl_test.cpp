// The demo's pictures, a dusk tone, its opening movie and the mosaic erase in
// a real SDL window (ctest runs this under xvfb-run): screenshots of each are
// written to screenshots/ in the build folder for a person to look at, and
// each is checked on the composed picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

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

// The display as composed for the window (0xRRGGBB per pixel).
std::vector<uint32_t> Composed() {
  std::vector<uint32_t> frame;
  platform::GetDisplay().Compose(frame);
  EXPECT_EQ(frame.size(), 640u * 480u);
  frame.resize(640u * 480u);
  return frame;
}

uint32_t At(const std::vector<uint32_t>& frame, int x, int y) {
  return frame[static_cast<size_t>(y) * 640 + x] & 0xFFFFFF;
}

uint32_t Pack(platform::Rgb c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }

// How many pixels of the picture, placed at (x, y), the frame shows in the
// picture's own colours, each passed through `tone` first; and that nothing
// outside it shows but black.
struct PictureCheck {
  int matching = 0, pixels = 0, litOutside = 0;
};
PictureCheck CheckPicture(const std::vector<uint32_t>& frame, const graphics::Bitmap& picture,
                          int left, int top,
                          const std::function<platform::Rgb(platform::Rgb)>& tone) {
  PictureCheck check;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const bool inside =
          x >= left && x < left + picture.width && y >= top && y < top + picture.height;
      if (!inside) {
        check.litOutside += At(frame, x, y) != 0;
        continue;
      }
      ++check.pixels;
      const platform::Rgb want = tone(picture.colors[picture.At(x - left, y - top)]);
      check.matching += At(frame, x, y) == Pack(want);
    }
  }
  return check;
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
  const std::optional<graphics::Bitmap> scene1 = graphics::ReadBitmapFile(demo + "/SCENE1.bmp");
  const std::optional<graphics::Bitmap> scene2 = graphics::ReadBitmapFile(demo + "/SCENE2.bmp");
  ASSERT_TRUE(scene1 && scene2);
  ASSERT_FALSE(scene1->TrueColor() || scene2->TrueColor());
  // Centred, middle: the picture in its own colours, black around it.
  const int left = (640 - scene1->width) / 2, top = (480 - scene1->height) / 2;
  const auto same = [](platform::Rgb c) { return c; };
  PictureCheck check = CheckPicture(Composed(), *scene1, left, top, same);
  EXPECT_EQ(check.matching, check.pixels) << "the first picture";
  EXPECT_EQ(check.litOutside, 0) << "the first picture";

  // The second by a dissolve: when it is over, every block has arrived.
  events::ShowPicture(state, data, host, "SCENE2.bmp",
                      events::kPictureOnBlack | (4 << 4) | (1u << 16));
  Pump(200);
  Shot("second-picture.png");
  ASSERT_EQ(scene2->width, scene1->width);
  ASSERT_EQ(scene2->height, scene1->height);
  const std::vector<uint32_t> second = Composed();
  check = CheckPicture(second, *scene2, left, top, same);
  EXPECT_EQ(check.matching, check.pixels) << "the dissolved picture";
  EXPECT_EQ(check.litOutside, 0) << "the dissolved picture";

  // A dusk tone over it: red 110 %, green 70 %, blue 60 % of every colour the
  // game may tint (the system's static colours stay), black staying black.
  events::TintScreen(state, host, 5, 110 | (70u << 8) | (60u << 16));
  Pump(200);
  Shot("dusk.png");
  const auto dusk = [](platform::Rgb c) {
    return platform::Rgb{static_cast<uint8_t>(c.r + (255 - c.r) * 10 / 100),
                         static_cast<uint8_t>(c.g * 70 / 100),
                         static_cast<uint8_t>(c.b * 60 / 100)};
  };
  const std::vector<uint32_t> dusky = Composed();
  int toned = 0, tonable = 0;
  for (int y = 0; y < scene2->height; ++y) {
    for (int x = 0; x < scene2->width; ++x) {
      const uint8_t index = scene2->At(x, y);
      const uint32_t shown = At(dusky, left + x, top + y);
      const platform::Rgb base = scene2->colors[index];
      if (index >= graphics::Screen::kFirstFree && index <= graphics::Screen::kLastFree) {
        ++tonable;
        toned += shown == Pack(dusk(base));
      } else {
        EXPECT_EQ(shown, Pack(base)) << "a static colour at " << x << "," << y;
      }
    }
  }
  EXPECT_GT(tonable, scene2->width * scene2->height / 2);
  EXPECT_EQ(toned, tonable) << "the dusk tone";
  EXPECT_EQ(CheckPicture(dusky, *scene2, left, top, same).litOutside, 0);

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

  // And the mosaic takes the picture off: all black.
  const std::vector<uint32_t> before = Composed();
  EXPECT_GT(
      std::count_if(before.begin(), before.end(), [](uint32_t c) { return (c & 0xFFFFFF) != 0; }),
      640 * 480 / 4)
      << "something to erase";
  events::EraseField(state, data, host, 13);
  Pump(100);
  Shot("erased.png");
  const std::vector<uint32_t> erased = Composed();
  EXPECT_EQ(
      std::count_if(erased.begin(), erased.end(), [](uint32_t c) { return (c & 0xFFFFFF) != 0; }),
      0)
      << "the mosaic left pixels lit";
  toolkit.SetHost(nullptr);
  game_.host = nullptr;
}

}  // namespace
