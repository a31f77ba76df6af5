// Event scripts: any command records run against a small loaded game (two
// maps and an area, a party of three, items and an event character) on the
// headless display, with a player who confirms and picks list entries as
// the input says. No command may read or write outside its table, and the
// game's values stay within their ranges whatever the parameters.
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <span>

#include "game/data/EventCommands.h"
#include "game/data/EventFile.h"
#include "game/events/Interpreter.h"
#include "game/field/Field.h"
#include "game/state/GameData.h"
#include "game/state/GameState.h"
#include "game/ui/Toolkit.h"
#include "platform/Keys.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "tests/events/StandInEventServices.h"
#include "tests/field/QuietServices.h"

namespace {

constexpr size_t kMaxCommands = 48;
constexpr uint32_t kRunLimitMs = 8000;
constexpr uintptr_t kPlayerTimer = 5;

struct NoFieldServices : fieldtest::QuietServices {
  ui::Toolkit* toolkit = nullptr;
  void CloseAllWindows(bool reset) override { toolkit->CloseAllWindows(reset); }
  void CloseMessageWindow() override { toolkit->CloseWindowSlot(ui::kMessageSlot, true); }
};

struct Host : ui::ToolkitHost {
  game::GameState* state = nullptr;
  bool StopRequested() const override { return state->run.Stopping(); }
};

// The game window's part: routes the toolkit's messages and, on its timer,
// plays: a confirm, or a key for the list on top, taken from the input.
class PlayerWindow : public platform::Window {
 public:
  ui::Toolkit* toolkit = nullptr;
  events::Interpreter* interpreter = nullptr;
  game::GameState* state = nullptr;
  std::span<const uint8_t> keys;
  size_t next = 0;
  uint32_t deadline = 0;

  intptr_t WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) override {
    if (toolkit->HandleListMessage(msg, wparam, lparam)) return 0;
    switch (msg) {
      case platform::WM_TIMER:
        Play();
        return 0;
      default:
        return DefWindowProc(msg, wparam, lparam);
    }
  }

 private:
  void Play() {
    if (platform::Ticks() > deadline) {
      state->run.quitRequest = 1;
      return;
    }
    static const int kKeys[] = {platform::VK_RETURN, platform::VK_DOWN,  platform::VK_UP,
                                platform::VK_ESCAPE, platform::VK_RIGHT, platform::VK_LEFT};
    const uint8_t b = keys.empty() ? 0 : keys[next++ % keys.size()];
    ui::ToolkitWindow* top = toolkit->ActiveWindow();
    toolkit->KeyReleased = true;
    if (top && top->IsList()) {
      top->HandleKey(kKeys[b % 6]);
    } else {
      toolkit->ConfirmFlag = true;
    }
  }
};

struct Platform {
  std::unique_ptr<platform::Window> root;
  bool ok = false;
  Platform() {
    platform::Options options;
    options.backend = platform::BackendKind::Headless;
    // Thousands of runs of a few virtual seconds each: no end to the clock.
    options.untilMs = int64_t{1} << 31;
    std::string error;
    ok = platform::Initialize(options, &error);
    if (!ok) return;
    root = std::make_unique<platform::Window>();
    ok = root->Create(nullptr, {0, 0, 640, 480}, platform::WS_VISIBLE);
  }
};

data::MapRecord Map(uint32_t number, uint32_t kind, int w, int h) {
  data::MapRecord m;
  m.number = number;
  m.kind = kind;
  m.width = static_cast<uint16_t>(w);
  m.height = static_cast<uint16_t>(h);
  if (kind != data::kMapArea) m.cells.assign(static_cast<size_t>(w) * h, 0);
  return m;
}

data::EventCommandRecord Record(std::span<const uint8_t> bytes) {
  data::EventCommandRecord r{};
  for (size_t i = 0; i < r.size() && i < bytes.size(); ++i) r[i] = bytes[i];
  // Mostly the commands of the table (and now and then an opcode without a
  // row), so the commands run rather than end the script.
  constexpr uint8_t kRowless[] = {0x07, 0x08, 0x09, 0x19, 0x37, 0x80, 0xFF};
  constexpr size_t kRows = std::size(data::kEventCommands);
  const size_t pick = r[0] % (kRows + std::size(kRowless));
  const int32_t op = pick < kRows ? data::kEventCommands[pick].opcode : kRowless[pick - kRows];
  r[0] = static_cast<uint8_t>(op == data::kOpEnd ? data::kOpGold : op);
  r[1] = r[2] = r[3] = 0;
  return r;
}

void Check(const game::GameState& s, const game::GameData& d) {
  if (s.party.gold < 0 || s.party.gold > events::kMaxGold) std::abort();
  for (int16_t n : s.party.items)
    if (n < 0 || n > static_cast<int>(d.project.itemCap)) std::abort();
  bool ended = false;
  for (int16_t t : s.places.townList) {
    if (t == 0) ended = true;
    if (ended && t != 0) std::abort();
  }
  for (const game::PartyMember& m : s.party.members) {
    if (m.hp < 0 || m.hp > std::max<int>(m.maxHp, 0)) std::abort();
    if (m.mp < 0 || m.mp > std::max<int>(m.maxMp, 0)) std::abort();
    if (m.experience < 0 || m.experience > 100000) std::abort();
  }
  if (s.movementLock < 0 || s.movementLock > 3) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Platform platformOnce;
  if (!platformOnce.ok) return 0;
  std::span<const uint8_t> bytes(data, size);

  game::GameData gameData;
  gameData.gameFolder = "/nonexistent-kivora-fuzz";
  data::ProjectFile& p = gameData.project;
  p.maps = {Map(1, data::kMapBounded, 20, 15), Map(2, data::kMapLooping, 12, 12),
            Map(3, data::kMapArea, 4, 4)};
  p.maps[0].cells[static_cast<size_t>(6) * 20 + 6] = 9u << 16;  // event 9 beside the party
  p.RebuildMapTable();
  p.startMap = 1;
  p.startX = p.startY = 5;
  p.systemWord = (p.systemWord & ~0xFFFFu) | 1;
  for (size_t i = 0; i < data::kItemCount; ++i) {
    gameData.databases.items[i].price = static_cast<int16_t>(i * 37 - 500);
    gameData.databases.items[i].kind = static_cast<int16_t>(i % 7);
  }
  game::GameState state;
  state.party = game::BuildParty(p, gameData.databases);
  state.party.partySize = 3;
  for (int i = 0; i < 8; ++i) {
    state.party.order[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    state.party.members[static_cast<size_t>(i)].heroNumber = static_cast<int8_t>(i);
    state.party.members[static_cast<size_t>(i)].maxHp = 40;
    state.party.members[static_cast<size_t>(i)].maxMp = 10;
  }
  state.party.items[3] = 2;
  state.party.gold = 500;
  state.screenState = game::ScreenState::FieldShown;

  PlayerWindow window;
  if (!window.Create(platform::RootWindow(), {0, 0, 640, 480},
                     platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_PICTURE)) {
    return 0;
  }
  ui::Toolkit toolkit(window);
  Host host;
  host.state = &state;
  toolkit.SetHost(&host);
  NoFieldServices fieldServices;
  fieldServices.toolkit = &toolkit;
  field::Field f(state, gameData, fieldServices);
  f.PlacePartyAtStart();
  f.EnterMap(1, 5, 5);
  eventtest::StandInEventServices services;
  events::Interpreter interpreter(events::EventWorld{state, gameData, f, toolkit, services, nullptr,
                                                     nullptr, nullptr, nullptr});

  // The script: the texts and routes it names, then its records.
  field::EventFile file;
  file.texts[0] = "$0$G$U$W05,$S1$N$n,a,b";
  file.texts[1] = std::string(1100, 'x') + "$0$0";
  file.texts[2] = "X.X.XXXXXXXXXXXX";
  file.texts[3] = "one\ntwo\nthree";
  file.routes = {data::Bytes{1, 2, 3}, data::Bytes{25, 26, 27, 0}, data::Bytes{}};
  const size_t keyBytes = std::min<size_t>(size, 8);
  window.keys = bytes.subspan(0, keyBytes);
  for (size_t at = keyBytes; at < size && file.commands[0].size() < kMaxCommands; at += 20) {
    file.commands[0].push_back(Record(bytes.subspan(at, std::min<size_t>(20, size - at))));
  }
  window.toolkit = &toolkit;
  window.interpreter = &interpreter;
  window.state = &state;
  window.deadline = platform::Ticks() + kRunLimitMs;
  window.SetTimer(kPlayerTimer, 30);

  field::EventCharacter* character = (size > 0 && (data[0] & 1)) ? f.FindEvent(9) : nullptr;
  interpreter.RunScript(file, 9, 0, 0, character);
  Check(state, gameData);
  window.KillTimer(kPlayerTimer);
  toolkit.CloseAllWindows(false);
  window.Destroy();
  platform::PumpMessages();
  return 0;
}
