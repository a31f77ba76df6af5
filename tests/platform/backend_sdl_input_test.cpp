// SDL input translation: keys, letterbox coordinates, window scale, controller.
#include <gtest/gtest.h>

#include "platform/Keys.h"
#include "platform/backends/sdl/SdlInput.h"

namespace platform::detail {
namespace {

// Checks the functions that turn raw SDL input into the game's own terms: key records into virtual
// keys, window points into display points, and a controller reading into a joystick state. It also
// covers the picture rectangle and window scale that the coordinates depend on. No window is
// opened: plain values go in and the results are compared. Most tests walk a local table and print
// the failing row. Key() zeroes the record first, so a row depends only on its scancode, key code
// and modifiers.
SDL_Keysym Key(SDL_Scancode sc, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  SDL_Keysym k{};
  k.scancode = sc;
  k.sym = sym;
  k.mod = mod;
  return k;
}

TEST(SdlKeys, KeysMapToTheGamesVirtualKeys) {
  struct Case {
    const char* name;
    SDL_Keysym key;
    int vk;
  };
  // Neither SDL field is enough alone, so several rows make them disagree. Scancode Q with key
  // code a must give 'A', yet scancode KP_8 with key code UP must give VK_NUMPAD8 and not VK_UP. A
  // key with no counterpart gives -1.
  const Case cases[] = {
      {"up", Key(SDL_SCANCODE_UP, SDLK_UP), VK_UP},
      {"down", Key(SDL_SCANCODE_DOWN, SDLK_DOWN), VK_DOWN},
      {"left", Key(SDL_SCANCODE_LEFT, SDLK_LEFT), VK_LEFT},
      {"right", Key(SDL_SCANCODE_RIGHT, SDLK_RIGHT), VK_RIGHT},
      {"enter", Key(SDL_SCANCODE_RETURN, SDLK_RETURN), VK_RETURN},
      {"keypad enter", Key(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), VK_RETURN},
      {"space", Key(SDL_SCANCODE_SPACE, SDLK_SPACE), VK_SPACE},
      {"escape", Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), VK_ESCAPE},
      {"right shift", Key(SDL_SCANCODE_RSHIFT, SDLK_RSHIFT), VK_SHIFT},
      {"left ctrl", Key(SDL_SCANCODE_LCTRL, SDLK_LCTRL), VK_CONTROL},
      {"alt gr", Key(SDL_SCANCODE_RALT, SDLK_RALT), VK_MENU},
      {"F1", Key(SDL_SCANCODE_F1, SDLK_F1), VK_F1},
      {"F4", Key(SDL_SCANCODE_F4, SDLK_F4), VK_F4},
      {"F12", Key(SDL_SCANCODE_F12, SDLK_F12), VK_F12},
      {"letter", Key(SDL_SCANCODE_Q, SDLK_q), 'Q'},
      // An AZERTY layout: the key code decides, not the position.
      {"azerty a", Key(SDL_SCANCODE_Q, SDLK_a), 'A'},
      {"digit", Key(SDL_SCANCODE_7, SDLK_7), '7'},
      {"digit of a layout without ASCII digits", Key(SDL_SCANCODE_0, SDLK_AMPERSAND), '0'},
      // Keypad digits walk with NumLock off too (SDL then reports arrow key codes).
      {"keypad 8, NumLock on", Key(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM), VK_NUMPAD8},
      {"keypad 8, NumLock off", Key(SDL_SCANCODE_KP_8, SDLK_UP), VK_NUMPAD8},
      {"keypad 2", Key(SDL_SCANCODE_KP_2, SDLK_DOWN), VK_NUMPAD2},
      {"keypad 4", Key(SDL_SCANCODE_KP_4, SDLK_LEFT), VK_NUMPAD4},
      {"keypad 6", Key(SDL_SCANCODE_KP_6, SDLK_RIGHT), VK_NUMPAD6},
      {"keypad 0", Key(SDL_SCANCODE_KP_0, SDLK_INSERT), VK_NUMPAD0},
      {"pause", Key(SDL_SCANCODE_PAUSE, SDLK_PAUSE), VK_PAUSE},
      {"ctrl+pause is break", Key(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL), VK_CANCEL},
      {"right ctrl+pause", Key(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_RCTRL), VK_CANCEL},
      {"tab", Key(SDL_SCANCODE_TAB, SDLK_TAB), VK_TAB},
      {"page down", Key(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN), VK_NEXT},
      {"unmapped", Key(SDL_SCANCODE_VOLUMEUP, SDLK_VOLUMEUP), -1},
  };
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyFromSdl(c.key), c.vk) << c.name;
}

TEST(SdlLetterbox, PictureKeepsItsAspectAndPointsMapBack) {
  struct Box {
    int w, h;
    // SDL_Rect holds a corner and a size, not two corners: {240, 0, 1440, 1080} ends before column
    // 1680.
    SDL_Rect rect;
  };
  // The smaller of w/640 and h/480 sets the scale, and the spare room is split evenly. For
  // 1920x1080 that is 2.25, so the picture is 1440 wide with bars of (1920 - 1440) / 2 = 240.
  const Box boxes[] = {
      {640, 480, {0, 0, 640, 480}},
      {1280, 960, {0, 0, 1280, 960}},
      {1920, 1080, {240, 0, 1440, 1080}},  // bars left and right
      {1000, 1000, {0, 125, 1000, 750}},   // bars above and below
  };
  for (const Box& b : boxes) {
    const SDL_Rect r = LetterboxRect(b.w, b.h);
    EXPECT_EQ(r.x, b.rect.x) << b.w << "x" << b.h;
    EXPECT_EQ(r.y, b.rect.y) << b.w << "x" << b.h;
    EXPECT_EQ(r.w, b.rect.w) << b.w << "x" << b.h;
    EXPECT_EQ(r.h, b.rect.h) << b.w << "x" << b.h;
  }
  struct Pt {
    int x, y, w, h;
    Point want;
  };
  // The expected point is the window point less the bar, divided by the scale, rounded down and
  // clamped to 0..639 and 0..479. In 1920x1080, (1900, 10) gives 1660 / 2.25 = 737, clamped to
  // 639, and 10 / 2.25 = 4.
  const Pt points[] = {
      {0, 0, 640, 480, {0, 0}},
      {639, 479, 640, 480, {639, 479}},
      {5, 7, 1280, 960, {2, 3}},  // scale 2
      {1279, 959, 1280, 960, {639, 479}},
      {240, 0, 1920, 1080, {0, 0}},  // the picture's corner, past the bar
      {1679, 1079, 1920, 1080, {639, 479}},
      {960, 540, 1920, 1080, {320, 240}},
      {100, 500, 1920, 1080, {0, 222}},  // in the left bar: clamped to the edge
      {1900, 10, 1920, 1080, {639, 4}},
      {-30, -30, 640, 480, {0, 0}},  // outside the window while captured
      {500, 130, 1000, 1000, {320, 3}},
  };
  for (const Pt& p : points)
    EXPECT_EQ(WindowToDisplay(p.x, p.y, p.w, p.h), p.want)
        << p.x << "," << p.y << " in " << p.w << "x" << p.h;
}

TEST(SdlWindowScale, LargestIntegerScaleThatFitsOrTheRequestedOne) {
  // A request of 0 means choose by size. Width 1920 would allow 3, but 1040 / 480 allows only 2,
  // and the smaller wins.
  EXPECT_EQ(ChooseWindowScale(0, 1920, 1040), 2);
  EXPECT_EQ(ChooseWindowScale(0, 3840, 2120), 4);
  EXPECT_EQ(ChooseWindowScale(0, 1280, 1000), 2);
  // 959 rows are one short of 2 x 480, so the scale drops to 1.
  EXPECT_EQ(ChooseWindowScale(0, 1280, 1000 - 41), 1) << "room for the title bar";
  EXPECT_EQ(ChooseWindowScale(0, 800, 600), 1);
  EXPECT_EQ(ChooseWindowScale(0, 320, 200), 1) << "at least 1";
  // Scale 3 needs 1920x1440, far more than 800x600, and is still kept.
  EXPECT_EQ(ChooseWindowScale(3, 800, 600), 3) << "a requested scale is taken as it is";
}

TEST(SdlController, SticksPadAndButtonsBecomeTheJoystickState) {
  struct Case {
    const char* name;
    ControllerReading r;
    // Both axes run from 0 to 65535 with 32768 at rest; buttons is a bit mask in which button n is
    // bit n - 1, so button 4 reads 8.
    uint32_t x, y, buttons;
  };
  // Starts from a default reading and lets the row change just the fields it is about.
  auto reading = [](auto f) {
    ControllerReading r;
    f(r);
    return r;
  };
  const Case cases[] = {
      {"at rest", {}, 32768, 32768, 0},
      {"stick left", reading([](auto& r) { r.leftX = -32768; }), 0, 32768, 0},
      {"stick right", reading([](auto& r) { r.leftX = 32767; }), 65535, 32768, 0},
      {"stick up", reading([](auto& r) { r.leftY = -32768; }), 32768, 0, 0},
      {"d-pad down beats the stick", reading([](auto& r) {
         // The stick points up while the pad points down; the expected 65535 is the pad's full
         // travel, with nothing of the stick mixed in.
         r.leftY = -20000;
         r.down = true;
       }),
       32768, 65535, 0},
      {"d-pad left", reading([](auto& r) { r.left = true; }), 0, 32768, 0},
      {"A confirms: button 2", reading([](auto& r) { r.a = true; }), 32768, 32768, 2},
      {"B cancels: button 1", reading([](auto& r) { r.b = true; }), 32768, 32768, 1},
      {"Y: button 3", reading([](auto& r) { r.y = true; }), 32768, 32768, 4},
      {"X: button 4", reading([](auto& r) { r.x = true; }), 32768, 32768, 8},
  };
  for (const Case& c : cases) {
    const JoystickState s = JoystickFromController(c.r);
    EXPECT_EQ(s.x, c.x) << c.name;
    EXPECT_EQ(s.y, c.y) << c.name;
    EXPECT_EQ(s.buttons, c.buttons) << c.name;
  }
}

}  // namespace
}  // namespace platform::detail
