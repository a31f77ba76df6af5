#include "game/events/Interpreter.h"

#include <algorithm>

#include "game/audio/GameFiles.h"
#include "game/audio/Music.h"
#include "game/audio/SoundParameters.h"
#include "game/audio/SoundSystem.h"
#include "game/common/Random.h"
#include "game/events/EventServices.h"
#include "game/events/Inn.h"
#include "game/field/Field.h"
#include "game/state/GameData.h"
#include "game/ui/Toolkit.h"
#include "platform/Cp932.h"
#include "platform/Json.h"

namespace events {

namespace {

constexpr int32_t kMaxExperience = 100000;
constexpr int kMinSpeed = 1;
constexpr int kMaxSpeed = 20;
constexpr int kOnFootMusicEntries = 7;  // system music 0..6 follow the vehicle kind
constexpr int kSaveForbid = 11;
constexpr int kSaveAllow = 12;
constexpr int kLastVehicleKind = 6;

// The command's random range: a + (r mod (b - a + 1)) when a < b, else a.
int64_t RandomRange(int64_t a, int64_t b) {
  if (a >= b) return a;
  return a + game::Random::Next() % (b - a + 1);
}

// Below the minimum gives the minimum, else above the maximum the maximum.
int64_t ClampTo(int64_t v, int64_t lo, int64_t hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

int64_t SetOrAdd(int64_t current, int64_t value, bool add, int64_t lo, int64_t hi) {
  return ClampTo(add ? current + value : value, lo, hi);
}

// A figure number as the party and event commands give it.
int ReducedGraphic(int32_t g) { return g >= 0 && g < 256 ? g % 64 : g; }

}  // namespace

Interpreter::Interpreter(const EventWorld& world)
    : world_(world),
      messages_(world_.state, world_.data, world_.toolkit),
      shop_(world_, messages_),
      systemMusic_(world_.data.project.musicEntries) {}

const SystemMusicTable& Interpreter::SystemMusic() const {
  return world_.music ? world_.music->SystemMusic() : systemMusic_;
}

std::string_view Interpreter::Text(int32_t n) const {
  if (!file_ || n < 0 || n >= static_cast<int32_t>(data::kEventTextSlots)) return {};
  const std::optional<std::string>& t = file_->texts[static_cast<size_t>(n)];
  return t ? std::string_view(*t) : std::string_view();
}

data::Bytes Interpreter::Route(int32_t n) const {
  if (!file_ || n < 0 || n >= static_cast<int32_t>(file_->routes.size())) return {};
  return file_->routes[static_cast<size_t>(n)];
}

void Interpreter::RedrawCharacters() {
  if (world_.state.screenState != game::ScreenState::FieldShown) return;
  world_.toolkit.CloseAllWindows(false);
  world_.field.DrawFrame(-2, true);
}

void Interpreter::CancelSuspension() {
  suspend_ = false;
  world_.field.Resume() = field::ResumePoint{};
}

game::ScriptEnd Interpreter::RunScript(const data::EventFile& file, int eventNumber, int page,
                                       int index, field::EventCharacter* character) {
  field::Field& f = world_.field;
  removed_.clear();
  file_ = &file;
  event_ = eventNumber;
  page_ = std::clamp(page, 0, data::kPageCount - 1);
  suspend_ = false;
  leftMap_ = false;
  battleLost_ = false;
  const std::vector<data::EventCommandRecord>& script = file.commands[static_cast<size_t>(page_)];
  const int size = static_cast<int>(script.size());
  auto opcodeAt = [&](int i) {
    return i >= 0 && i < size ? EventCommand::Decode(script[static_cast<size_t>(i)]).opcode : 0;
  };

  int at = std::max(index, 0);  // the record being run; `at + 1` names the next command
  while (at < size && !messages_.Stopping()) {
    const EventCommand command = EventCommand::Decode(script[static_cast<size_t>(at)]);
    if (command.opcode == kOpEnd) break;
    int next = at + 1;
    nextOpcode_ = opcodeAt(next);

    // Commands that start a movement suspend the script before they run.
    const int op = command.opcode;
    if ((op == kOpPlayerRoute && nextOpcode_ != kOpOwnRoute) || op == kOpBoard || op == kOpAlight) {
      f.Resume() =
          field::ResumePoint{eventNumber, page_, next, op == kOpBoard ? nullptr : character};
      suspend_ = true;
      if (character) character->resumeIndex = 0;
    } else if (op == kOpOwnRoute && character && nextOpcode_ != kOpPlayerRoute) {
      character->resumeIndex = next;
      f.Resume() = field::ResumePoint{};
      suspend_ = true;
    }

    const int r = ExecuteCommand(command, character);

    if (r >= 1) {
      while (at < size) {
        const EventCommand c = EventCommand::Decode(script[static_cast<size_t>(at)]);
        if (c.opcode == kOpCase && c.label == r) break;
        ++at;
      }
    } else if (r == kLeaveCase) {
      const int depth = command.depth - 1;
      while (at < size) {
        const EventCommand c = EventCommand::Decode(script[static_cast<size_t>(at)]);
        if (c.opcode == kOpBlockEnd && c.depth == depth) break;
        ++at;
      }
    }
    if (at >= size) break;  // no such case or block end: the script is over

    if (op == kOpTransfer && character && character != &f.PlayerCharacter()) character = nullptr;
    if (op == kOpPlayerRoute) {
      field::MapCharacter& player = f.PlayerCharacter();
      f.ApplyLeadingDisplayCodes(player);
      for (int h = 0; h < static_cast<int>(data::kHeroCount); ++h) {
        f.HeroWalker(h).display = player.display;
      }
    } else if (op == kOpOwnRoute && character) {
      f.ApplyLeadingDisplayCodes(*character);
    }
    if ((op == kOpBattle && battleLost_) || suspend_) break;
    f.Resume() = field::ResumePoint{};
    if (character) character->resumeIndex = 0;
    ++at;
  }

  // The field closes the message window as the run ends.
  world_.services.CloseMovieWindow();
  file_ = nullptr;
  if (messages_.Stopping()) return game::ScriptEnd::Stopped;
  if (suspend_) return game::ScriptEnd::Suspended;
  if (leftMap_) return game::ScriptEnd::LeftMap;
  return game::ScriptEnd::Finished;
}

int Interpreter::ExecuteCommand(const EventCommand& cmd, field::EventCharacter*& character) {
  game::GameState& state = world_.state;
  game::PartyRoster& party = state.party;
  const data::ProjectFile& project = world_.data.project;
  field::Field& f = world_.field;
  ui::Toolkit& toolkit = world_.toolkit;

  // The members a target names: 0 every party member, k the record of hero k.
  auto forTargets = [&](int target, auto&& fn) {
    if (target == 0) {
      const int size = std::clamp(party.partySize, 0, static_cast<int>(data::kHeroCount));
      for (int i = 0; i < size; ++i) fn(party.members[static_cast<size_t>(i)]);
    } else if (target >= 1 && target <= static_cast<int>(data::kHeroCount)) {
      for (game::PartyMember& m : party.members) {
        if (m.heroNumber == target - 1) {
          fn(m);
          break;
        }
      }
    }
  };
  // The party walkers, or the ridden vehicle alone.
  auto forPartyWalkers = [&](auto&& fn) {
    if (f.Riding()) {
      fn(f.PlayerCharacter());
      return;
    }
    for (int i = 0; i < f.WalkersListed(); ++i) fn(f.Walker(i));
  };
  auto low16 = [](int32_t v) { return static_cast<int16_t>(v & 0xFFFF); };
  auto soundParameters = [&] {
    return audio::SoundParameters{static_cast<uint32_t>(cmd.b), static_cast<uint32_t>(cmd.c)};
  };

  switch (cmd.opcode) {
    case 0x01:
      messages_.ShowEventMessage(cmd, Text(cmd.a), nextOpcode_);
      return kGoOn;
    case 0x02:
      return messages_.ShowChoices(cmd, Text(cmd.a));
    case 0x04: {
      noEscape_ = cmd.c != 0;
      int64_t number = cmd.a;
      const int64_t span = int64_t{cmd.b} - cmd.a + 1;
      if (cmd.b != cmd.a && span != 0) number = cmd.a + game::Random::Next() % span;
      const BattleResult result = world_.services.RunBattle(
          static_cast<int>(ClampTo(number - 1, INT32_MIN, INT32_MAX)), noEscape_);
      battleLost_ = result == BattleResult::Lost;
      return kGoOn;
    }
    case 0x05:
      // Where the map cannot be entered the party stays where it is.
      if (f.EnterMap(cmd.a, cmd.b, cmd.c)) {
        leftMap_ = true;
        state.Interrupt();
      }
      return kGoOn;
    case 0x06:
      if (world_.music) {
        const audio::SoundParameters p = soundParameters();
        world_.music->PlayMusic(Text(cmd.a), &p, false);
        state.currentMusic = world_.music->CurrentMusicName();
      }
      return kGoOn;
    case 0x0A:
      party.gold = static_cast<int32_t>(
          SetOrAdd(party.gold, RandomRange(cmd.a, cmd.b), cmd.c != 0, 0, kMaxGold));
      state.pagesDirty = true;
      return kGoOn;
    case 0x0B: {
      const int64_t v = RandomRange(cmd.a, cmd.b);
      forTargets(cmd.c / 2, [&](game::PartyMember& m) {
        m.experience =
            static_cast<int32_t>(SetOrAdd(m.experience, v, cmd.c & 1, 0, kMaxExperience));
      });
      return kGoOn;
    }
    case 0x0C:
      return kLeaveCase;
    case 0x0D:
      CloseMessage();
      toolkit.WaitForInput(cmd.a);
      return kGoOn;
    case 0x0E:
      world_.services.PlayMovie(std::string(Text(cmd.a)), cmd.b);
      return kGoOn;
    case 0x0F: {
      if (cmd.a < 0 || cmd.a >= game::kFlagCount) return kGoOn;
      const bool on = cmd.b == 1;
      if (state.flags.test(static_cast<size_t>(cmd.a)) != on) {
        state.flags.set(static_cast<size_t>(cmd.a), on);
        state.pagesDirty = true;
      }
      return kGoOn;
    }
    case 0x10:
    case 0x11: {
      const int64_t v = RandomRange(low16(cmd.a), low16(cmd.b));
      const bool hp = cmd.opcode == 0x10;
      forTargets(cmd.c / 2, [&](game::PartyMember& m) {
        int16_t& value = hp ? m.hp : m.mp;
        value = static_cast<int16_t>(SetOrAdd(value, v, cmd.c & 1, 0, hp ? m.maxHp : m.maxMp));
      });
      return kGoOn;
    }
    case 0x12:
      if (cmd.b < 0 || cmd.b > 99) return kGoOn;
      forTargets(cmd.a, [&](game::PartyMember& m) {
        party.magicLevels[static_cast<size_t>(m.heroNumber & 7)][static_cast<size_t>(cmd.b)] = 1;
      });
      return kGoOn;
    case 0x13:
      world_.services.ChangeLevel(cmd.c / 2, static_cast<int>(RandomRange(cmd.a, cmd.b)),
                                  (cmd.c & 1) != 0);
      return kGoOn;
    case 0x14: {
      const int item = cmd.c / 2;
      if (item < 0 || item >= static_cast<int>(data::kItemCount)) return kGoOn;
      int16_t& count = party.items[static_cast<size_t>(item)];
      count = static_cast<int16_t>(SetOrAdd(count, RandomRange(low16(cmd.a), low16(cmd.b)),
                                            cmd.c & 1, 0, static_cast<int64_t>(project.itemCap)));
      state.pagesDirty = true;
      return kGoOn;
    }
    case 0x15:
      if (world_.sounds) {
        const std::string_view name = Text(cmd.a);
        const std::string path = audio::ResolveGameFile(world_.data.gameFolder, name);
        if (!path.empty() && audio::FileExists(path)) {
          const audio::SoundParameters p = soundParameters();
          world_.sounds->PlaySoundEffect(name, &p);
        }
      }
      return kGoOn;
    case 0x16:
      world_.services.ChangeStatus(cmd.a, cmd.b);
      return kGoOn;
    case 0x17:
      world_.services.ChangeParty(cmd.a & 0xFF, cmd.b);
      return kGoOn;
    case 0x18: {
      if (cmd.b < 0 || cmd.b > 3) return kGoOn;
      const int percent = 100 - 25 * cmd.b;
      forTargets(cmd.a, [&](game::PartyMember& m) {
        m.hp = static_cast<int16_t>(
            std::min<int64_t>(m.hp + int64_t{m.maxHp} * percent / 100, m.maxHp));
        m.mp = static_cast<int16_t>(
            std::min<int64_t>(m.mp + int64_t{m.maxMp} * percent / 100, m.maxMp));
      });
      return kGoOn;
    }
    case 0x1A:
      world_.services.ShowPicture(std::string(Text(cmd.a)), cmd.b);
      return kGoOn;
    case 0x1B:
      RunInn(world_, messages_, cmd, Text(cmd.a), SystemMusic());
      return kGoOn;
    case 0x1C:
      shop_.RunShop(cmd, Text(cmd.a), Text(cmd.b));
      return kGoOn;
    case 0x1D:
      world_.services.TintScreen(cmd.a, cmd.b);
      return kGoOn;
    case 0x1E:
      world_.services.FadeToBlack(5);
      state.run.quitRequest = 1;
      state.Interrupt();
      leftMap_ = true;
      return kGoOn;
    case 0x1F:
      world_.services.EraseField(cmd.a);
      return kGoOn;
    case 0x20:
      if (world_.music) {
        const int kind = f.PlayerCharacter().vehicle;
        world_.music->PlaySystemMusic(kind >= 0 && kind < kOnFootMusicEntries ? kind : 0, 0);
        state.currentMusic = world_.music->CurrentMusicName();
      }
      return kGoOn;
    case 0x21: {
      CloseMessage();
      const data::Bytes route = Route(cmd.a);
      f.PlayerCharacter().AttachRoute(route);
      // Safe form: an empty route never leaves the script suspended for ever.
      // An empty route ends at once: waiting for its end would wait forever.
      if (route.empty() && suspend_) CancelSuspension();
      return kGoOn;
    }
    case 0x22:
      state.places.returnTown = low16(cmd.a);
      return kGoOn;
    case 0x23: {
      CloseMessage();
      if (!character) return kGoOn;
      const data::Bytes route = Route(cmd.a);
      character->AttachRoute(route);
      if (route.empty() && suspend_) {
        suspend_ = false;
        character->resumeIndex = 0;
      }
      return kGoOn;
    }
    case 0x24:
      state.movementLock = 2;
      return kGoOn;
    case 0x25:
      if (character) state.movementLock = 3;
      return kGoOn;
    case 0x26:
      state.movementLock = 1;
      return kGoOn;
    case 0x27:
      state.movementLock = 0;
      return kGoOn;
    case 0x28:
      forPartyWalkers([&](field::MapCharacter& w) { w.graphic = ReducedGraphic(cmd.b); });
      RedrawCharacters();
      return kGoOn;
    case 0x29: {
      field::MapCharacter& player = f.PlayerCharacter();
      const int speed = static_cast<int>(
          SetOrAdd(player.speed, RandomRange(cmd.a, cmd.b), cmd.c & 1, kMinSpeed, kMaxSpeed));
      player.speed = speed;
      for (int h = 0; h < static_cast<int>(data::kHeroCount); ++h) f.HeroWalker(h).speed = speed;
      return kGoOn;
    }
    case 0x2A:
      if (!character) return kGoOn;
      character->graphic = ReducedGraphic(cmd.b);
      RedrawCharacters();
      return kGoOn;
    case 0x2B:
      if (character) {
        character->speed = static_cast<int>(
            SetOrAdd(character->speed, RandomRange(cmd.a, cmd.b), cmd.c & 1, kMinSpeed, kMaxSpeed));
      }
      return kGoOn;
    case 0x2C:
      if (character) character->movementType = cmd.a;
      return kGoOn;
    case 0x2D: {
      std::array<int16_t, game::kTownListSize>& list = state.places.townList;
      auto end = std::find(list.begin(), list.end(), int16_t{0});
      if (cmd.b == 0) {
        if (cmd.a == 0) return kGoOn;  // 0 ends the list; it is never an entry
        auto it = std::find(list.begin(), end, static_cast<int16_t>(cmd.a));
        if (it == end || *it != cmd.a) return kGoOn;
        std::move(it + 1, list.end(), it);
        list.back() = 0;
      } else {
        if (cmd.a <= 0 || cmd.a >= static_cast<int32_t>(data::kMapCount)) return kGoOn;
        const data::MapRecord* map = project.FindMap(static_cast<uint32_t>(cmd.a));
        if (!map || !map->IsArea() || end == list.end()) return kGoOn;
        if (std::find(list.begin(), end, static_cast<int16_t>(cmd.a)) != end) return kGoOn;
        *end = static_cast<int16_t>(cmd.a);
      }
      return kGoOn;
    }
    case 0x2E:
      state.places.teleportLock = low16(cmd.a);
      return kGoOn;
    case 0x2F:
      if (!character || f.Riding() || !f.Board(*character)) {
        // Nothing boards: no boarding will ever resume the script.
        CancelSuspension();
      }
      return kGoOn;
    case 0x30:
      if (!f.Riding()) {
        CancelSuspension();
        return kGoOn;
      }
      toolkit.CloseAllWindows(false);
      if (!f.LeaveVehicle()) CancelSuspension();
      return kGoOn;
    case 0x31: {
      const int entry = (cmd.c >> 8) & 0xFF;
      if (entry >= static_cast<int>(data::kSystemMusicCount)) return kGoOn;
      // The music keeps the table (loading a game replaces it there).
      SystemMusicTable table = SystemMusic();
      data::SystemMusicEntry& e = table[static_cast<size_t>(entry)];
      e.name.text = std::string(ui::FitToBuffer(Text(cmd.a), static_cast<int>(data::kMaxLineRead)));
      e.param1 = static_cast<uint32_t>(cmd.b);
      e.param2 = static_cast<uint32_t>(cmd.c);
      if (world_.music) {
        world_.music->SetSystemMusic(table);
      } else {
        systemMusic_ = table;
      }
      return kGoOn;
    }
    case 0x32:
      if (cmd.a >= 0 && cmd.a <= 2) state.transitionEffects[static_cast<size_t>(cmd.a)] = cmd.b;
      return kGoOn;
    case 0x33:
      if (!f.Riding()) {
        // The walkers are listed in party order.
        for (int i = 0; i < f.WalkersListed(); ++i) {
          const size_t hero = party.order[static_cast<size_t>(i)] & 7;
          f.Walker(i).graphic = static_cast<int>(project.heroes[hero].graphic);
        }
      } else if (f.PlayerCharacter().IsEventCharacter()) {
        auto& v = static_cast<field::EventCharacter&>(f.PlayerCharacter());
        v.graphic = ReducedGraphic(v.pages.graphic(std::clamp(v.currentPage, 0, 3)));
      }
      RedrawCharacters();
      return kGoOn;
    case 0x34:
      if (cmd.a == kSaveForbid) {
        state.saveAllowed = false;
      } else if (cmd.a == kSaveAllow) {
        state.saveAllowed = true;
      } else {
        world_.services.OpenSaveDialog();
      }
      return kGoOn;
    case 0x35:
      if (cmd.a < 0 || cmd.a > kLastVehicleKind) return kGoOn;
      for (int h = 0; h < static_cast<int>(data::kHeroCount); ++h) f.HeroWalker(h).vehicle = cmd.a;
      return kGoOn;
    case 0x36: {
      for (int i = f.Riding() ? 1 : 0; i < field::kVehicleSlots; ++i) {
        field::VehicleSlot& slot = f.Slot(i);
        if (slot.character) {
          // Whatever still names the vehicle forgets it before it goes.
          if (character == slot.character.get()) character = nullptr;
          if (f.Resume().character == slot.character.get()) f.Resume().character = nullptr;
          removed_.push_back(std::move(slot.character));
          f.ClearGrid();
        }
        slot = field::VehicleSlot{};
      }
      state.places.returnTown = low16(cmd.a);
      return kGoOn;
    }
    default:
      // 0x00, 0x03, 0x07 .. 0x09, 0x19 and anything unknown do nothing.
      return kGoOn;
  }
}

void Interpreter::FillState(platform::Json& state,
                            const std::vector<std::string>* standInCalls) const {
  using platform::Json;
  Json shown = Json::MakeArray();
  for (const std::string& m : messages_.shown) shown.Push(Json(m));
  state.Set("messages", std::move(shown));
  Json choices = Json::MakeArray();
  for (const std::string& c : messages_.choicesOffered) choices.Push(Json(c));
  state.Set("choices", std::move(choices));
  if (standInCalls) {
    Json calls = Json::MakeArray();
    for (const std::string& c : *standInCalls) calls.Push(Json(c));
    state.Set("event_requests", std::move(calls));
  }
  state.Set("no_escape", Json(noEscape_));
  Json towns = Json::MakeArray();
  for (int16_t t : world_.state.places.townList) {
    if (t == 0) break;
    towns.Push(Json(static_cast<int>(t)));
  }
  state.Set("town_list", std::move(towns));
  state.Set("return_town", Json(static_cast<int>(world_.state.places.returnTown)));
  state.Set("teleport_lock", Json(static_cast<int>(world_.state.places.teleportLock)));
  Json transitions = Json::MakeArray();
  for (int t : world_.state.transitionEffects) transitions.Push(Json(t));
  state.Set("transition_effects", std::move(transitions));
}

}  // namespace events
