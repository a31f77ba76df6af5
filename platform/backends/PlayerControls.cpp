// Key remapping, fast-forward and the screenshot key.
#include "platform/backends/PlayerControls.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <ctime>
#include <mutex>

#include "platform/Display.h"
#include "platform/Files.h"
#include "platform/Keys.h"
#include "platform/Settings.h"
#include "platform/System.h"
#include "platform/Translation.h"
#include "platform/backends/PngWriter.h"
#include "platform/window/InputSink.h"

namespace platform::detail {

namespace {

constexpr uint32_t kNoticeMs = 2500;

struct ControlsState {
  Comforts comforts;
  // What each keyboard key does: a game key (>0), an action of the player's
  // (-1 - action), or 0 = itself.
  std::array<int, kKeyCount> route{};
  // The key each held key went down as, so that its release matches.
  std::array<int, kKeyCount> heldAs{};
  int fastForwardHeld = 0;  // keys and buttons holding it
  bool fastForwardToggled = false;
  std::string notice;
  uint32_t noticeSince = 0;
  bool noticeNew = false;
};

ControlsState& C() {
  static ControlsState* state = new ControlsState;
  return *state;
}

// Read by the audio thread too.
std::atomic<int> g_speed{1};

void UpdateSpeed() {
  const ControlsState& c = C();
  const bool on = c.comforts.playerControls && (c.fastForwardHeld > 0 || c.fastForwardToggled);
  g_speed.store(on ? c.comforts.fastForwardSpeed : 1, std::memory_order_relaxed);
}

int Encode(PlayerAction a) { return -1 - static_cast<int>(a); }

bool IsGameInput(PlayerAction a) { return GameKeyOf(a) != 0; }

void Act(PlayerAction action, bool down, bool repeat) {
  ControlsState& c = C();
  const int speedBefore = g_speed.load(std::memory_order_relaxed);
  switch (action) {
    case PlayerAction::FastForward:
      if (repeat) return;
      c.fastForwardHeld += down ? 1 : -1;
      if (c.fastForwardHeld < 0) c.fastForwardHeld = 0;
      break;
    case PlayerAction::FastForwardToggle:
      if (down && !repeat) c.fastForwardToggled = !c.fastForwardToggled;
      break;
    case PlayerAction::Screenshot:
      if (down && !repeat) TakeScreenshot();
      break;
    default:
      break;
  }
  UpdateSpeed();
  // Fast-forward says how fast; the toggle also says when it is off again
  // (letting go of the held key is plain enough).
  const int speed = g_speed.load(std::memory_order_relaxed);
  if (speed != speedBefore) {
    if (speed > 1) {
      // "早送り x%s"
      std::string text = TrUtf8("\xe6\x97\xa9\xe9\x80\x81\xe3\x82\x8a x%s");
      if (const size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, std::to_string(speed));
      ShowNotice(text);
    } else if (action == PlayerAction::FastForwardToggle) {
      ShowNotice(
          TrUtf8("\xe9\x80\x9a\xe5\xb8\xb8\xe3\x81\xae\xe9\x80\x9f\xe3\x81\x95"));  // "通常の速さ"
    }
  }
}

}  // namespace

void ConfigurePlayerControls(const Comforts& comforts) {
  ControlsState& c = C();
  c.comforts = comforts;
  c.route.fill(0);
  c.heldAs.fill(0);
  c.fastForwardHeld = 0;
  c.fastForwardToggled = false;
  UpdateSpeed();
  if (!comforts.playerControls) return;
  // A key that gives a game input by default but was bound elsewhere (or
  // unbound) no longer gives it: remapping frees keys as well.
  const Comforts defaults;
  for (int a = 0; a < kPlayerActionCount; ++a)
    for (int vk : defaults.keys[static_cast<size_t>(a)])
      if (vk > 0 && vk < kKeyCount) c.route[static_cast<size_t>(vk)] = -100;  // dropped
  for (int a = 0; a < kPlayerActionCount; ++a) {
    const auto action = static_cast<PlayerAction>(a);
    for (int vk : comforts.keys[static_cast<size_t>(a)]) {
      if (vk <= 0 || vk >= kKeyCount) continue;
      // A default key of the same input keeps its own code (Space stays
      // Space), any other key becomes the input's key.
      const bool own =
          IsGameInput(action) && std::find(defaults.keys[static_cast<size_t>(a)].begin(),
                                           defaults.keys[static_cast<size_t>(a)].end(),
                                           vk) != defaults.keys[static_cast<size_t>(a)].end();
      c.route[static_cast<size_t>(vk)] = own                   ? vk
                                         : IsGameInput(action) ? GameKeyOf(action)
                                                               : Encode(action);
    }
  }
}

void RouteKey(int vk, bool down, bool repeat) {
  if (vk <= 0 || vk >= kKeyCount) return;
  ControlsState& c = C();
  int to = c.route[static_cast<size_t>(vk)];
  int& held = c.heldAs[static_cast<size_t>(vk)];
  if (down) {
    // A held key goes on as what it went down as.
    if (held != 0)
      to = held == vk ? 0 : held;
    else
      held = to == 0 ? vk : to;
  } else {
    if (held == 0) {
      // Not seen going down (focus came back mid-press): let the window
      // system ignore it as usual.
      InputKey(to > 0 ? to : vk, false);
      return;
    }
    to = held == vk ? 0 : held;
    held = 0;
  }
  if (to == -100) return;
  if (to < 0) {
    Act(static_cast<PlayerAction>(-1 - to), down, repeat);
    return;
  }
  InputKey(to == 0 ? vk : to, down, repeat);
}

bool PadButtonGives(int button, PlayerAction action) {
  const auto& list = C().comforts.pad[static_cast<size_t>(action)];
  return std::find(list.begin(), list.end(), button) != list.end();
}

void RoutePadButton(int button, bool down) {
  for (PlayerAction a :
       {PlayerAction::FastForward, PlayerAction::FastForwardToggle, PlayerAction::Screenshot})
    if (PadButtonGives(button, a)) Act(a, down, false);
}

void ReleasePlayerControls() {
  ControlsState& c = C();
  c.heldAs.fill(0);
  c.fastForwardHeld = 0;
  UpdateSpeed();
}

int GameSpeed() { return g_speed.load(std::memory_order_relaxed); }

std::string TakeScreenshot() {
  ControlsState& c = C();
  std::vector<uint32_t> pixels;
  GetDisplay().Compose(pixels);
  Bytes png;
  if (!EncodePng(pixels, kDisplayWidth, kDisplayHeight, png)) return {};
  // The folder and the name are ours; only the game's name comes from
  // outside, and GameSectionName keeps it a single harmless component.
  const std::string folder = ScreenshotFolder();
  if (!MakeDirectories(folder)) {
    Log("kivora: cannot make the screenshot folder " + folder);
    return {};
  }
  std::string game = c.comforts.gameName.empty() ? "Kivora" : c.comforts.gameName;
  for (char& ch : game)
    if (ch == '/' || ch == '.') ch = '_';
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
  std::string path;
  for (int n = 1; n < 1000; ++n) {
    path = JoinPath(folder, game + "_" + stamp + (n > 1 ? "_" + std::to_string(n) : "") + ".png");
    if (!FileExists(path)) break;
  }
  if (!WriteWholeFile(path, png)) {
    Log("kivora: cannot write the screenshot " + path);
    return {};
  }
  Log("screenshot: " + path);
  // "スクリーンショット %s"
  std::string notice = TrUtf8(
      "\xe3\x82\xb9\xe3\x82\xaf\xe3\x83\xaa\xe3\x83\xbc\xe3\x83\xb3\xe3\x82\xb7\xe3\x83\xa7"
      "\xe3\x83\x83\xe3\x83\x88 %s");
  if (const size_t at = notice.find("%s"); at != std::string::npos)
    notice.replace(at, 2, FileNameOf(path));
  ShowNotice(notice);
  c.notice = "Screenshot saved: " + FileNameOf(path);
  c.noticeNew = true;
  return path;
}

std::string PlayerNotice(uint32_t nowMs) {
  ControlsState& c = C();
  if (c.notice.empty()) return {};
  if (c.noticeNew) {
    c.noticeNew = false;
    c.noticeSince = nowMs;
  }
  if (nowMs - c.noticeSince > kNoticeMs) {
    c.notice.clear();
    return {};
  }
  return c.notice;
}

}  // namespace platform::detail
