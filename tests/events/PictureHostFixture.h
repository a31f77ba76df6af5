// A headless game window with the toolkit, a screen, and a picture host that
// does what the game window does for the picture and movie commands: the
// field's own "show the field" over a small field world, the movie slot, the
// sound system made and released, the movie's end routed to CloseMovie.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/audio/Music.h"
#include "game/audio/SoundSystem.h"
#include "game/events/Movie.h"
#include "game/events/Pictures.h"
#include "game/graphics/Bitmap.h"
#include "game/graphics/MovieWindow.h"
#include "game/graphics/Screen.h"
#include "game/ui/Toolkit.h"
#include "platform/Files.h"
#include "platform/Messages.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "tests/field/FieldWorld.h"
#include "tests/ui/HeadlessWindows.h"

namespace eventstest {

// Tests derive from PictureHostTest, whose SetUp builds the window, toolkit and field world; the
// test then calls MakeHost, which adds the screen and host and links them all by raw pointers.
// Picture and movie code under test calls into TestHost, which counts several of those calls,
// while messages to TestGameWindow come back to the host through events::CloseMovie. TearDown cuts
// the raw links before it frees what they point to.
class TestHost;

class TestGameWindow : public platform::Window {
 public:
  // Null until MakeHost and again from TearDown on, so each use checks it first.
  TestHost* host = nullptr;
  ui::Toolkit* toolkit = nullptr;
  std::function<void()> onTimer;
  int clicks = 0;
  intptr_t WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) override;
};

class TestHost : public events::PictureHost, public ui::ToolkitHost {
 public:
  TestHost(graphics::Screen& screen, ui::Toolkit& toolkit, fieldtest::World& world,
           audio::Music* music)
      : screen_(screen), toolkit_(toolkit), world_(world), music_(music) {}

  // Read from the movie slot itself, so it changes as soon as the slot is filled or reset.
  bool MovieWindowOpen() const override { return movie != nullptr; }
  bool StopRequested() const override { return stop; }
  bool stop = false;  // the game is quitting

  graphics::Screen& Screen() override { return screen_; }
  ui::Toolkit& Toolkit() override { return toolkit_; }
  events::PictureState& Pictures() override { return pictures; }
  void ShowField() override {
    ++showFieldCalls;
    world_.field->ShowField();
    pictures.savedPalette.reset();
  }
  // Draws no map: a back buffer filled with index 77 is the sign that a redraw took place.
  void RedrawField() override {
    ++redrawCalls;
    screen_.BackBuffer().Fill(screen_.BackBuffer().Bounds(), kFieldColour);
  }
  // Needs a music object, though MakeHost defaults to null; a notification that arrives with no
  // movie open also ends here.
  audio::Music& Music() override { return *music_; }
  void DestroySoundSystem() override {
    ++soundSystemsDestroyed;
    // Music holds a plain pointer to the sound system, so it is detached before the system is
    // freed.
    if (music_) music_->SetSoundSystem(nullptr);
    sounds.reset();
  }
  void CreateSoundSystem() override {
    ++soundSystemsCreated;
    sounds = std::make_unique<audio::SoundSystem>(world_.folder, &toolkit_.GameWindow());
    if (music_) music_->SetSoundSystem(sounds.get());
  }
  std::unique_ptr<graphics::MovieWindow>& MovieSlot() override { return movie; }

  static constexpr uint8_t kFieldColour = 77;
  events::PictureState pictures;
  std::unique_ptr<graphics::MovieWindow> movie;
  std::unique_ptr<audio::SoundSystem> sounds;
  int showFieldCalls = 0, redrawCalls = 0, soundSystemsCreated = 0, soundSystemsDestroyed = 0;

 private:
  graphics::Screen& screen_;
  ui::Toolkit& toolkit_;
  fieldtest::World& world_;
  audio::Music* music_;
};

// Defined after TestHost because it uses the host's members, which the forward declaration does
// not give.
inline intptr_t TestGameWindow::WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  switch (msg) {
    case platform::WM_USER + 4:
      if (wparam == 2 && host) events::CloseMovie(*host);
      return 0;
    case platform::MM_MCINOTIFY:
      // A movie gets the first claim on the notification. Music sees it only if CloseMovie returns
      // false and the slot is empty.
      if (host && events::CloseMovie(*host)) return 0;
      if (host && host->movie == nullptr) host->Music().OnMciNotify(wparam, lparam);
      return 0;
    case platform::WM_LBUTTONDOWN:
      ++clicks;
      if (toolkit) toolkit->ConfirmFlag = true;
      return 0;
    case platform::WM_TIMER:
      // Killed before the callback runs, so each timer fires once and onTimer may set the same id
      // again without losing it.
      KillTimer(wparam);
      if (onTimer) onTimer();
      return 0;
    default:
      return DefWindowProc(msg, wparam, lparam);
  }
}

// A one-colour 8-bit bitmap file: the top-left pixel has colour index 20,
// every other pixel index 21; entry 20 is red, 21 the given colour.
inline platform::Bytes PictureFile(int width, int height, platform::Rgb colour = {0, 200, 0}) {
  graphics::Bitmap b;
  b.width = width;
  b.height = height;
  b.bitsPerPixel = 8;
  b.colorCount = 256;
  b.tableEntries = 256;
  // A ramp in which every entry differs: index 100 becomes (100, 50, 155). Entries 20 and 21 are
  // replaced below.
  for (int i = 0; i < 256; ++i)
    b.colors[static_cast<size_t>(i)] = {uint8_t(i), uint8_t(i / 2), uint8_t(255 - i)};
  b.colors[20] = {255, 0, 0};
  b.colors[21] = colour;
  // One byte per pixel with no row padding, so 64 by 64 gives 4096 bytes. Both sizes must be above
  // zero, or the write to the first pixel has nothing to hit.
  b.pixels.assign(static_cast<size_t>(width) * height, 21);
  b.pixels[0] = 20;
  return graphics::WriteBitmap(b);
}

class PictureHostTest : public ::testing::Test {
 protected:
  // The first Start in the program decides the capture file, and later calls return at once. A
  // fixture that wants a capture must hide this with its own SetUpTestSuite that names the file.
  static void SetUpTestSuite() { Start(""); }
  // Starts the headless back end once per test program, with an audio
  // capture file when one is named.
  static void Start(const std::string& capture) {
    if (started_) return;
    platform::Options options;
    options.audioCapture = capture;
    const ::testing::AssertionResult started = uitest::StartHeadless(options);
    // Stored before the assertion, which returns on failure; SetUp then sees false and fails each
    // test.
    started_ = started;
    ASSERT_TRUE(started);
  }

  void SetUp() override {
    ASSERT_TRUE(started_);
    game_ = std::make_unique<TestGameWindow>();
    ASSERT_TRUE(uitest::CreateGameWindow(root_, *game_));
    toolkit_ = std::make_unique<ui::Toolkit>(*game_);
    game_->toolkit = toolkit_.get();
    world_.AddMap(1, 20, 15);
    ASSERT_TRUE(world_.Start(1, 3, 3));
    // The field's palette file.
    platform::WriteWholeFile(world_.folder + "/CHARA.BMP", PictureFile(64, 64, {10, 20, 30}));
  }

  // The screen and the host; screen devices differ between the tests.
  void MakeHost(graphics::ScreenDevice& device, audio::Music* music = nullptr) {
    // The host keeps a reference to the screen, and the field gets pointers to screen and bitmaps,
    // so these are made first.
    screen_ = std::make_unique<graphics::Screen>(game_.get(), false, 640, 480, device);
    bitmaps_ = std::make_unique<graphics::FieldBitmaps>();
    world_.field->SetScreen(screen_.get(), bitmaps_.get());
    host_ = std::make_unique<TestHost>(*screen_, *toolkit_, world_, music);
    game_->host = host_.get();
    toolkit_->SetHost(host_.get());
  }

  void TearDown() override {
    // With the links cut, messages sent while the movie window is destroyed cannot reach a dying
    // host. The checks cover a test that never called MakeHost.
    if (game_) game_->host = nullptr;
    if (toolkit_) toolkit_->SetHost(nullptr);
    if (host_) host_->movie.reset();
    host_.reset();
    // The field goes before the bitmaps and screen it was given.
    world_.field.reset();
    toolkit_.reset();
    game_.reset();
    bitmaps_.reset();
    screen_.reset();
    root_.reset();
    // Handles what is still queued, so that it does not run into the next test.
    platform::PumpMessages();
  }

  std::string Write(const std::string& name, const platform::Bytes& bytes) {
    const std::string path = world_.folder + "/" + name;
    platform::WriteWholeFile(path, bytes);
    return path;
  }

  fieldtest::World world_;
  game::GameState& state_ = world_.state;
  game::GameData& data_ = world_.data;
  std::unique_ptr<platform::Window> root_;
  std::unique_ptr<TestGameWindow> game_;
  std::unique_ptr<ui::Toolkit> toolkit_;
  std::unique_ptr<graphics::Screen> screen_;
  std::unique_ptr<graphics::FieldBitmaps> bitmaps_;
  std::unique_ptr<TestHost> host_;

  // Shared by every fixture derived from this one, since the back end outlives single test suites.
  static inline bool started_ = false;
};

}  // namespace eventstest
