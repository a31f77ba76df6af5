/*
 * Runs the commands of one event page. RunScript decodes the records in turn, and ExecuteCommand
 * finds the handler for each by its opcode. A handler answers kGoOn, the label of a case to jump
 * to, or kLeaveCase, and RunScript alone moves the position. For a command that starts a movement
 * RunScript first notes where to go on and sets suspend_; the handler clears both again when
 * nothing will move. Texts and routes come from file_, which is set only during a run, and
 * FillState reports what the scripts have shown and asked for.
 */
#include "game/events/Interpreter.h"

#include <algorithm>

#include "game/audio/GameFiles.h"
#include "game/audio/Music.h"
#include "game/audio/SoundParameters.h"
#include "game/audio/SoundSystem.h"
#include "game/common/Random.h"
#include "game/events/EventServices.h"
#include "game/events/Inn.h"
#include "game/events/Movie.h"
#include "game/events/PartyChange.h"
#include "game/events/Pictures.h"
#include "game/field/Field.h"
#include "game/state/GameData.h"
#include "game/ui/Toolkit.h"
#include "platform/Cp932.h"
#include "platform/Json.h"
#include "platform/System.h"

namespace events {

namespace {

constexpr int kMinSpeed = 1;
constexpr int kMaxSpeed = 20;
constexpr int kOnFootMusicEntries = 7;  // system music 0..6 follow the vehicle kind
constexpr int kSaveForbid = 11;
constexpr int kSaveAllow = 12;
constexpr int kLastVehicleKind = 6;
constexpr int kGameEndTintMode = 5;

// The command's random range: a + (r mod (b - a + 1)) when a < b, else a.
int64_t RandomRange(int64_t a, int64_t b) {
  // In 64 bits b - a + 1 cannot overflow, even for the widest 32-bit bounds. Bounds of 5 and 8
  // with a draw of 10 give 5 + 10 % 4 = 7; equal or swapped bounds give a without using up a
  // random number.
  if (a >= b) return a;
  return a + game::Random::Next() % (b - a + 1);
}

// Below the minimum gives the minimum, else above the maximum the maximum.
int64_t ClampTo(int64_t v, int64_t lo, int64_t hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

// Adding a negative value is how a script takes something away: 30 with -50 added stops at 0 when
// lo is 0. The result lies within lo..hi, which is what lets the callers narrow it to their
// field's type.
int64_t SetOrAdd(int64_t current, int64_t value, bool add, int64_t lo, int64_t hi) {
  return ClampTo(add ? current + value : value, lo, hi);
}

// A figure number as the party and event commands give it.
int ReducedGraphic(int32_t g) { return g >= 0 && g < 256 ? g % 64 : g; }

std::string Num(int v) { return std::to_string(v); }

int16_t Low16(int32_t v) { return static_cast<int16_t>(v & 0xFFFF); }

audio::SoundParameters SoundParametersOf(const EventCommand& cmd) {
  return audio::SoundParameters{static_cast<uint32_t>(cmd.b), static_cast<uint32_t>(cmd.c)};
}

}  // namespace

Interpreter::Interpreter(const EventWorld& world)
    : world_(world),
      messages_(world_.state, world_.data, world_.toolkit),
      shop_(world_, messages_),
      systemMusic_(world_.data.project.musicEntries) {}

// With music present its table counts, else the copy made from the project. CmdSystemMusic writes
// to whichever this reads, so a changed entry is seen by the next CmdInn.
const SystemMusicTable& Interpreter::SystemMusic() const {
  return world_.music ? world_.music->SystemMusic() : systemMusic_;
}

void Interpreter::LogMissing(const std::string& what) const {
  platform::Log("kivora: event " + Num(event_) + " page " + Num(page_) + " command " + Num(at_) +
                ": " + what);
}

// True, with a log entry, when the name does not lead to an existing file. Only CmdSound acts on
// the answer; the music, movie and picture commands want just the entry and carry on.
bool Interpreter::GameFileMissing(std::string_view name, const char* what) const {
  const std::string path = audio::ResolveGameFile(world_.data.gameFolder, name);
  if (!path.empty() && audio::FileExists(path)) return false;
  LogMissing(std::string(what) + " \"" + platform::Cp932ToUtf8(name) +
             "\" is not in the game folder");
  return true;
}

// The view points into the event file's own string, so it must not outlive the file. A bad number,
// an unused slot or a call outside a run gives an empty view, not an error.
std::string_view Interpreter::Text(int32_t n) const {
  if (!file_ || n < 0 || n >= static_cast<int32_t>(data::kEventTextSlots)) return {};
  const std::optional<std::string>& t = file_->texts[static_cast<size_t>(n)];
  return t ? std::string_view(*t) : std::string_view();
}

data::Bytes Interpreter::Route(int32_t n) const {
  if (!file_ || n < 0 || n >= static_cast<int32_t>(file_->routes.size())) {
    LogMissing("route " + Num(n) + " is not in the event's route table; no route");
    return {};
  }
  return file_->routes[static_cast<size_t>(n)];
}

void Interpreter::RedrawCharacters() {
  if (world_.state.screenState != game::ScreenState::FieldShown) return;
  world_.toolkit.CloseAllWindows(false);
  world_.field.DrawFrame(-2, true);
}

// Undoes both things RunScript set for a player route, boarding or alighting: the flag and the
// field's resume point. Left in place, the script would wait for a movement that never started.
void Interpreter::CancelSuspension() {
  suspend_ = false;
  world_.field.Resume() = field::ResumePoint{};
}

// Runs a page from the record at index, with a negative index taken as 0. The character may be
// null; the commands for the event's own character then do nothing. The loop ends at kOpEnd, at
// the end of the records, on a stop, on a lost battle or on a suspension.
game::ScriptEnd Interpreter::RunScript(const data::EventFile& file, int eventNumber, int page,
                                       int index, field::EventCharacter* character) {
  field::Field& f = world_.field;
  // Characters that CmdClearVehicles took out of their slots are kept until the next run begins,
  // so pointers to them stay good for the rest of the run that removed them.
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
    if (command.opcode == data::kOpEnd) break;
    at_ = at;
    int next = at + 1;
    nextOpcode_ = opcodeAt(next);

    // Commands that start a movement suspend the script before they run.
    const int op = command.opcode;
    // Two neighbouring routes, one for the player and one for the event, are to run side by side,
    // so the first of them does not suspend and only the second one makes the script wait.
    if ((op == data::kOpPlayerRoute && nextOpcode_ != data::kOpOwnRoute) || op == data::kOpBoard ||
        op == data::kOpAlight) {
      f.Resume() =
          field::ResumePoint{eventNumber, page_, next, op == data::kOpBoard ? nullptr : character};
      suspend_ = true;
      // The place to go on from is kept once: here in the field's resume point, for an own route
      // in the character's resumeIndex. Each branch clears the other one.
      if (character) character->resumeIndex = 0;
    } else if (op == data::kOpOwnRoute && character && nextOpcode_ != data::kOpPlayerRoute) {
      character->resumeIndex = next;
      f.Resume() = field::ResumePoint{};
      suspend_ = true;
    }

    const int r = ExecuteCommand(command, character);

    // Stops on the case record itself, and ++at at the loop's end steps into its body. With the
    // choices at record 4 and cases labelled 1 and 2 at records 5 and 9, an answer of 2 goes on at
    // record 10.
    if (r >= 1) {
      while (at < size) {
        const EventCommand c = EventCommand::Decode(script[static_cast<size_t>(at)]);
        if (c.opcode == data::kOpCase && c.label == r) break;
        ++at;
      }
    } else if (r == kLeaveCase) {
      // The end of a block is stored one level less deep than its cases, so a case at depth 3
      // looks for an end at depth 2 and passes over the ends of blocks nested inside it.
      const int depth = command.depth - 1;
      while (at < size) {
        const EventCommand c = EventCommand::Decode(script[static_cast<size_t>(at)]);
        if (c.opcode == data::kOpEndChoices && c.depth == depth) break;
        ++at;
      }
    }
    if (at >= size) break;  // no such case or block end: the script is over

    // After a transfer the script lets go of its character, unless the party is riding it, so that
    // later commands for the event's own character are skipped.
    if (op == data::kOpTransfer && character && character != &f.PlayerCharacter())
      character = nullptr;
    if (op == data::kOpPlayerRoute) {
      field::MapCharacter& player = f.PlayerCharacter();
      // Takes effect as the route is attached, not at its first step, and is copied to every
      // hero's walker so that the followers share the player's display.
      f.ApplyLeadingDisplayCodes(player);
      for (int h = 0; h < static_cast<int>(data::kHeroCount); ++h) {
        f.HeroWalker(h).display = player.display;
      }
    } else if (op == data::kOpOwnRoute && character) {
      f.ApplyLeadingDisplayCodes(*character);
    }
    // Leaves before the two resets below, which would wipe the saved place of a suspended script.
    // A command that ran to its end has no such place to keep.
    if ((op == data::kOpBattle && battleLost_) || suspend_) break;
    f.Resume() = field::ResumePoint{};
    if (character) character->resumeIndex = 0;
    ++at;
  }

  // The field closes the message window as the run ends.
  if (world_.pictures) CloseMovieAtScriptEnd(*world_.pictures);
  file_ = nullptr;
  if (messages_.Stopping()) return game::ScriptEnd::Stopped;
  if (suspend_) return game::ScriptEnd::Suspended;
  if (leftMap_) return game::ScriptEnd::LeftMap;
  return game::ScriptEnd::Finished;
}

// The handlers by opcode; opcodes without a row do nothing.
const Interpreter::HandlerTable& Interpreter::Handlers() {
  static constexpr HandlerTable kTable = [] {
    HandlerTable t{};
// The handler's name is put together from Cmd and the id in the command list, so a command added
// to that list compiles only once a method of that name exists.
#define KV_EVENT_HANDLER(op, id, name, args) t[op] = &Interpreter::Cmd##id;
    KV_EVENT_COMMANDS(KV_EVENT_HANDLER)
#undef KV_EVENT_HANDLER
    return t;
  }();
  return kTable;
}

int Interpreter::ExecuteCommand(const EventCommand& cmd, field::EventCharacter*& character) {
  if (cmd.opcode < 0 || cmd.opcode >= data::kEventOpcodeLimit) return kGoOn;
  const Handler handler = Handlers()[static_cast<size_t>(cmd.opcode)];
  return handler ? (this->*handler)(cmd, character) : kGoOn;
}

template <typename Fn>
void Interpreter::ForPartyWalkers(Fn&& fn) {
  field::Field& f = world_.field;
  if (f.Riding()) {
    fn(f.PlayerCharacter());
    return;
  }
  for (int i = 0; i < f.WalkersListed(); ++i) fn(f.Walker(i));
}

// ---- the commands ----------------------------------------------------------

int Interpreter::CmdEnd(const EventCommand&, field::EventCharacter*&) { return kGoOn; }

int Interpreter::CmdMessage(const EventCommand& cmd, field::EventCharacter*&) {
  messages_.ShowEventMessage(cmd, Text(cmd.a), nextOpcode_);
  return kGoOn;
}

int Interpreter::CmdChoices(const EventCommand& cmd, field::EventCharacter*&) {
  return messages_.ShowChoices(cmd, Text(cmd.a));
}

// The target of the skip out of a case.
int Interpreter::CmdEndChoices(const EventCommand&, field::EventCharacter*&) { return kGoOn; }

int Interpreter::CmdBattle(const EventCommand& cmd, field::EventCharacter*&) {
  noEscape_ = cmd.c != 0;
  int64_t number = cmd.a;
  // Scripts count enemy parties from 1, RunBattle from 0. With a of 5, a span of 3 and a draw of 7
  // the number is 5 + 7 % 3 = 6, which is party 5. The clamp comes before narrowing to int, so an
  // extreme number cannot wrap round.
  const int64_t span = data::BattlePartySpan(cmd.a, cmd.b);
  if (span != 0) number = cmd.a + game::Random::Next() % span;
  const int party = static_cast<int>(ClampTo(number - 1, INT32_MIN, INT32_MAX));
  Request("battle " + Num(party) + " no-escape=" + Num(noEscape_ ? 1 : 0));
  if (party < 0 || party >= static_cast<int>(data::kEnemyPartyCount) ||
      world_.data.databases.Party(party).SlotsUsed() == 0)
    LogMissing("enemy party " + Num(party + 1) + " has no monsters; no battle");
  const BattleResult result = world_.services.RunBattle(party, noEscape_);
  battleLost_ = result == BattleResult::Lost;
  return kGoOn;
}

int Interpreter::CmdTransfer(const EventCommand& cmd, field::EventCharacter*&) {
  // Where the map cannot be entered the party stays where it is.
  if (world_.field.EnterMap(cmd.a, cmd.b, cmd.c)) {
    leftMap_ = true;
    world_.state.Interrupt();
  } else {
    LogMissing("map " + Num(cmd.a) + " has no place (" + Num(cmd.b) + ", " + Num(cmd.c) +
               ") to enter; the party stays");
  }
  return kGoOn;
}

int Interpreter::CmdMusic(const EventCommand& cmd, field::EventCharacter*&) {
  // Without .mid or .wav the name is a CD track (or the stop name).
  const std::string_view name = Text(cmd.a);
  if (name.find(".mid") != std::string_view::npos || name.find(".wav") != std::string_view::npos)
    GameFileMissing(name, "the music file");
  if (world_.music) {
    const audio::SoundParameters p = SoundParametersOf(cmd);
    world_.music->PlayMusic(Text(cmd.a), &p, false);
    world_.state.currentMusic = world_.music->CurrentMusicName();
  }
  return kGoOn;
}

int Interpreter::CmdGold(const EventCommand& cmd, field::EventCharacter*&) {
  game::PartyRoster& party = world_.state.party;
  party.gold = static_cast<int32_t>(
      SetOrAdd(party.gold, RandomRange(cmd.a, cmd.b), cmd.c != 0, 0, kMaxGold));
  world_.state.pagesDirty = true;
  return kGoOn;
}

// The third word packs two things: bit 0 chooses adding over setting, and the rest is the target,
// so 7 adds to target 3. CmdHp, CmdMp and CmdLevel read it the same way. The value is drawn once,
// so all targets get the same amount.
int Interpreter::CmdExperience(const EventCommand& cmd, field::EventCharacter*&) {
  const int64_t v = RandomRange(cmd.a, cmd.b);
  game::ForEachTarget(world_.state.party, cmd.c / 2, [&](game::PartyMember& m) {
    m.experience = static_cast<int32_t>(SetOrAdd(m.experience, v, cmd.c & 1, 0, kMaxExperience));
  });
  return kGoOn;
}

// Reached by running on from the case before: that case is over.
int Interpreter::CmdCase(const EventCommand&, field::EventCharacter*&) { return kLeaveCase; }

int Interpreter::CmdWait(const EventCommand& cmd, field::EventCharacter*&) {
  CloseMessage();
  world_.toolkit.WaitForInput(cmd.a);
  return kGoOn;
}

int Interpreter::CmdMovie(const EventCommand& cmd, field::EventCharacter*&) {
  Request("movie " + platform::Cp932ToUtf8(Text(cmd.a)) + " " + Num(cmd.b));
  GameFileMissing(Text(cmd.a), "the movie");
  if (world_.screen && world_.pictures)
    PlayMovie(world_.state, world_.data, *world_.pictures, Text(cmd.a),
              static_cast<uint32_t>(cmd.b));
  return kGoOn;
}

int Interpreter::CmdFlag(const EventCommand& cmd, field::EventCharacter*&) {
  game::GameState& state = world_.state;
  if (cmd.a < 0 || cmd.a >= game::kFlagCount) return kGoOn;
  const bool on = cmd.b == 1;
  if (state.flags.test(static_cast<size_t>(cmd.a)) != on) {
    state.flags.set(static_cast<size_t>(cmd.a), on);
    state.pagesDirty = true;
  }
  return kGoOn;
}

// Both bounds are signed 16-bit halves, and each member is held to their own maximum: with 30
// added, 40 of 60 becomes 60 and 10 of 60 becomes 40.
int Interpreter::ChangePoints(const EventCommand& cmd, bool hp) {
  const int64_t v = RandomRange(Low16(cmd.a), Low16(cmd.b));
  game::ForEachTarget(world_.state.party, cmd.c / 2, [&](game::PartyMember& m) {
    int16_t& value = hp ? m.hp : m.mp;
    value = static_cast<int16_t>(SetOrAdd(value, v, cmd.c & 1, 0, hp ? m.maxHp : m.maxMp));
  });
  return kGoOn;
}

int Interpreter::CmdHp(const EventCommand& cmd, field::EventCharacter*&) {
  return ChangePoints(cmd, true);
}

int Interpreter::CmdMp(const EventCommand& cmd, field::EventCharacter*&) {
  return ChangePoints(cmd, false);
}

int Interpreter::CmdLearn(const EventCommand& cmd, field::EventCharacter*&) {
  if (cmd.b < 0 || cmd.b > 99) return kGoOn;
  game::PartyRoster& party = world_.state.party;
  game::ForEachTarget(world_.state.party, cmd.a, [&](game::PartyMember& m) {
    // Levels are filed by hero number, not by place in the party, and the mask keeps that number
    // in 0..7. A spell is set to level 1 whatever level it had.
    party.magicLevels[static_cast<size_t>(m.heroNumber & 7)][static_cast<size_t>(cmd.b)] = 1;
  });
  return kGoOn;
}

int Interpreter::CmdLevel(const EventCommand& cmd, field::EventCharacter*&) {
  const int value = static_cast<int>(RandomRange(cmd.a, cmd.b));
  const bool add = (cmd.c & 1) != 0;
  Request("level " + Num(cmd.c / 2) + " " + Num(value) + (add ? " add" : " set"));
  world_.services.ChangeLevel(cmd.c / 2, value, add);
  return kGoOn;
}

int Interpreter::CmdItem(const EventCommand& cmd, field::EventCharacter*&) {
  // Here the upper part of the word is the item and bit 0 again means add. The count stays between
  // 0 and the project's limit: 97 held and 5 added make 99 under a limit of 99.
  const int item = cmd.c / 2;
  if (item < 0 || item >= static_cast<int>(data::kItemCount)) return kGoOn;
  int16_t& count = world_.state.party.items[static_cast<size_t>(item)];
  count = static_cast<int16_t>(SetOrAdd(count, RandomRange(Low16(cmd.a), Low16(cmd.b)), cmd.c & 1,
                                        0, game::ItemCountLimit(world_.data.project.itemCap)));
  world_.state.pagesDirty = true;
  return kGoOn;
}

int Interpreter::CmdSound(const EventCommand& cmd, field::EventCharacter*&) {
  const std::string_view name = Text(cmd.a);
  if (GameFileMissing(name, "the sound")) return kGoOn;
  if (world_.sounds) {
    const audio::SoundParameters p = SoundParametersOf(cmd);
    world_.sounds->PlaySoundEffect(name, &p);
  }
  return kGoOn;
}

int Interpreter::CmdStatus(const EventCommand& cmd, field::EventCharacter*&) {
  Request("status " + Num(cmd.a) + " " + Num(cmd.b));
  game::ForEachTarget(world_.state.party, cmd.a,
                      [&](game::PartyMember& m) { world_.services.SetStatus(m, cmd.b); });
  return kGoOn;
}

int Interpreter::CmdParty(const EventCommand& cmd, field::EventCharacter*&) {
  Request("party " + Num(cmd.a & 0xFF) + " " + Num(cmd.b));
  ChangeParty(world_.state, world_.data, world_.field, static_cast<uint32_t>(cmd.a) & 0xFFu, cmd.b);
  return kGoOn;
}

int Interpreter::CmdRecover(const EventCommand& cmd, field::EventCharacter*&) {
  if (cmd.b < 0 || cmd.b > 3) return kGoOn;
  // 0 to 3 stand for 100, 75, 50 and 25 percent of the maximum, added to what is left. The
  // division rounds down, so 3 gives 12 points to a member with a maximum of 50, and the sum stops
  // at the maximum.
  const int percent = 100 - 25 * cmd.b;
  game::ForEachTarget(world_.state.party, cmd.a, [&](game::PartyMember& m) {
    m.hp =
        static_cast<int16_t>(std::min<int64_t>(m.hp + int64_t{m.maxHp} * percent / 100, m.maxHp));
    m.mp =
        static_cast<int16_t>(std::min<int64_t>(m.mp + int64_t{m.maxMp} * percent / 100, m.maxMp));
  });
  return kGoOn;
}

int Interpreter::CmdPicture(const EventCommand& cmd, field::EventCharacter*&) {
  Request("picture " + platform::Cp932ToUtf8(Text(cmd.a)) + " " + Num(cmd.b));
  GameFileMissing(Text(cmd.a), "the picture");
  if (world_.screen && world_.pictures)
    ShowPicture(world_.state, world_.data, *world_.pictures, Text(cmd.a),
                static_cast<uint32_t>(cmd.b));
  return kGoOn;
}

int Interpreter::CmdInn(const EventCommand& cmd, field::EventCharacter*&) {
  RunInn(world_, messages_, cmd, Text(cmd.a), SystemMusic(), requests_);
  return kGoOn;
}

int Interpreter::CmdShop(const EventCommand& cmd, field::EventCharacter*&) {
  for (int item : ShopGoods(Text(cmd.a))) {
    if (world_.data.databases.Item(item).name.View().empty())
      LogMissing("the shop sells item " + Num(item) + ", which has no record");
  }
  shop_.RunShop(cmd, Text(cmd.a), Text(cmd.b));
  return kGoOn;
}

int Interpreter::CmdTint(const EventCommand& cmd, field::EventCharacter*&) {
  Request("tint " + Num(cmd.a) + " " + Num(cmd.b));
  if (world_.screen && world_.pictures)
    TintScreen(world_.state, *world_.pictures, cmd.a, static_cast<uint32_t>(cmd.b));
  return kGoOn;
}

int Interpreter::CmdGameEnd(const EventCommand&, field::EventCharacter*&) {
  FadeToBlack(world_, kGameEndTintMode, requests_);
  world_.state.run.quitRequest = 1;
  world_.state.Interrupt();
  leftMap_ = true;
  return kGoOn;
}

int Interpreter::CmdErase(const EventCommand& cmd, field::EventCharacter*&) {
  Request("erase " + Num(cmd.a));
  if (world_.screen && world_.pictures)
    EraseField(world_.state, world_.data, *world_.pictures, cmd.a);
  return kGoOn;
}

int Interpreter::CmdFieldMusic(const EventCommand&, field::EventCharacter*&) {
  if (world_.music) {
    const int kind = world_.field.PlayerCharacter().vehicle;
    // A vehicle kind outside 0..6 falls back to entry 0 rather than reaching the entries kept for
    // other uses, such as the inn's jingle at 11.
    world_.music->PlaySystemMusic(kind >= 0 && kind < kOnFootMusicEntries ? kind : 0, 0);
    world_.state.currentMusic = world_.music->CurrentMusicName();
  }
  return kGoOn;
}

int Interpreter::CmdPlayerRoute(const EventCommand& cmd, field::EventCharacter*&) {
  CloseMessage();
  const data::Bytes route = Route(cmd.a);
  world_.field.PlayerCharacter().AttachRoute(route);
  // Safe form: an empty route never leaves the script suspended for ever.
  // An empty route ends at once: waiting for its end would wait forever.
  if (route.empty() && suspend_) CancelSuspension();
  return kGoOn;
}

int Interpreter::CmdReturnTown(const EventCommand& cmd, field::EventCharacter*&) {
  world_.state.places.returnTown = Low16(cmd.a);
  return kGoOn;
}

int Interpreter::CmdOwnRoute(const EventCommand& cmd, field::EventCharacter*& character) {
  CloseMessage();
  if (!character) return kGoOn;
  const data::Bytes route = Route(cmd.a);
  character->AttachRoute(route);
  // An empty route has nothing to end, so the wait is undone. An own route keeps its place in
  // resumeIndex, not in the field's resume point, hence no CancelSuspension here.
  if (route.empty() && suspend_) {
    suspend_ = false;
    character->resumeIndex = 0;
  }
  return kGoOn;
}

int Interpreter::CmdHoldPlayer(const EventCommand&, field::EventCharacter*&) {
  // The hold and release commands share this one value, so the last one counts and a single
  // release ends a hold of whichever kind.
  world_.state.movementLock = 2;
  return kGoOn;
}

int Interpreter::CmdHoldPlayerOwn(const EventCommand&, field::EventCharacter*& character) {
  if (character) world_.state.movementLock = 3;
  return kGoOn;
}

int Interpreter::CmdHoldEvents(const EventCommand&, field::EventCharacter*&) {
  world_.state.movementLock = 1;
  return kGoOn;
}

int Interpreter::CmdRelease(const EventCommand&, field::EventCharacter*&) {
  world_.state.movementLock = 0;
  return kGoOn;
}

int Interpreter::CmdPartyGraphic(const EventCommand& cmd, field::EventCharacter*&) {
  // Numbers 0 to 255 are folded into 0..63, so 130 gives graphic 2, while 256 and above and
  // negative ones pass unchanged.
  ForPartyWalkers([&](field::MapCharacter& w) { w.graphic = ReducedGraphic(cmd.b); });
  RedrawCharacters();
  return kGoOn;
}

int Interpreter::CmdPlayerSpeed(const EventCommand& cmd, field::EventCharacter*&) {
  field::Field& f = world_.field;
  field::MapCharacter& player = f.PlayerCharacter();
  const int speed = static_cast<int>(
      SetOrAdd(player.speed, RandomRange(cmd.a, cmd.b), cmd.c & 1, kMinSpeed, kMaxSpeed));
  player.speed = speed;
  // Goes to every hero's walker, listed or not, so the followers keep the player's pace.
  for (int h = 0; h < static_cast<int>(data::kHeroCount); ++h) f.HeroWalker(h).speed = speed;
  return kGoOn;
}

int Interpreter::CmdOwnGraphic(const EventCommand& cmd, field::EventCharacter*& character) {
  if (!character) return kGoOn;
  character->graphic = ReducedGraphic(cmd.b);
  RedrawCharacters();
  return kGoOn;
}

int Interpreter::CmdOwnSpeed(const EventCommand& cmd, field::EventCharacter*& character) {
  if (character) {
    character->speed = static_cast<int>(
        SetOrAdd(character->speed, RandomRange(cmd.a, cmd.b), cmd.c & 1, kMinSpeed, kMaxSpeed));
  }
  return kGoOn;
}

int Interpreter::CmdOwnMovement(const EventCommand& cmd, field::EventCharacter*& character) {
  if (character) character->movementType = cmd.a;
  return kGoOn;
}

int Interpreter::CmdTown(const EventCommand& cmd, field::EventCharacter*&) {
  std::array<int16_t, game::kTownListSize>& list = world_.state.places.townList;
  // The list is packed from the front, ends at the first 0 and holds no town twice; both branches
  // keep it so. A full list has no 0, and end is then list.end().
  auto end = std::find(list.begin(), list.end(), int16_t{0});
  if (cmd.b == 0) {
    if (cmd.a == 0) return kGoOn;  // 0 ends the list; it is never an entry
    auto it = std::find(list.begin(), end, static_cast<int16_t>(cmd.a));
    // The search compares 16 bits only, so 65537 would find town 1; the second test compares the
    // whole word and refuses it.
    if (it == end || *it != cmd.a) return kGoOn;
    std::move(it + 1, list.end(), it);
    list.back() = 0;
  } else {
    if (cmd.a <= 0 || cmd.a >= static_cast<int32_t>(data::kMapCount)) return kGoOn;
    const data::MapRecord* map = world_.data.project.FindMap(static_cast<uint32_t>(cmd.a));
    if (!map) LogMissing("map " + Num(cmd.a) + " does not exist; the town list stays");
    if (!map || !map->IsArea() || end == list.end()) return kGoOn;
    if (std::find(list.begin(), end, static_cast<int16_t>(cmd.a)) != end) return kGoOn;
    *end = static_cast<int16_t>(cmd.a);
  }
  return kGoOn;
}

int Interpreter::CmdTeleportLock(const EventCommand& cmd, field::EventCharacter*&) {
  world_.state.places.teleportLock = Low16(cmd.a);
  return kGoOn;
}

int Interpreter::CmdBoard(const EventCommand&, field::EventCharacter*& character) {
  field::Field& f = world_.field;
  // Board comes last in the test because it starts the boarding: it is called only with a
  // character and while nobody rides.
  if (!character || f.Riding() || !f.Board(*character)) {
    // Nothing boards: no boarding will ever resume the script.
    CancelSuspension();
  }
  return kGoOn;
}

int Interpreter::CmdAlight(const EventCommand&, field::EventCharacter*&) {
  field::Field& f = world_.field;
  if (!f.Riding()) {
    CancelSuspension();
    return kGoOn;
  }
  world_.toolkit.CloseAllWindows(false);
  if (!f.LeaveVehicle()) CancelSuspension();
  return kGoOn;
}

int Interpreter::CmdSystemMusic(const EventCommand& cmd, field::EventCharacter*&) {
  // The entry is the second byte of the word, so 0x0B00 names entry 11, the inn's jingle. The
  // whole word, entry included, is then stored as param2.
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

int Interpreter::CmdTransition(const EventCommand& cmd, field::EventCharacter*&) {
  if (cmd.a >= 0 && cmd.a <= 2) world_.state.transitionEffects[static_cast<size_t>(cmd.a)] = cmd.b;
  return kGoOn;
}

int Interpreter::CmdRestoreGraphics(const EventCommand&, field::EventCharacter*&) {
  field::Field& f = world_.field;
  if (!f.Riding()) {
    // The walkers are listed in party order.
    for (int i = 0; i < f.WalkersListed(); ++i) {
      const size_t hero = world_.state.party.order[static_cast<size_t>(i)] & 7;
      f.Walker(i).graphic = static_cast<int>(world_.data.project.heroes[hero].graphic);
    }
  } else if (f.PlayerCharacter().IsEventCharacter()) {
    auto& v = static_cast<field::EventCharacter&>(f.PlayerCharacter());
    // currentPage can be -1, which would read in front of the first page, hence the clamp to 0..3.
    v.graphic = ReducedGraphic(v.pages.graphic(std::clamp(v.currentPage, 0, 3)));
  }
  RedrawCharacters();
  return kGoOn;
}

int Interpreter::CmdSave(const EventCommand& cmd, field::EventCharacter*&) {
  if (cmd.a == kSaveForbid) {
    world_.state.saveAllowed = false;
  } else if (cmd.a == kSaveAllow) {
    world_.state.saveAllowed = true;
  } else {
    Request("save");
    world_.services.OpenSaveDialog();
  }
  return kGoOn;
}

int Interpreter::CmdVehicleKind(const EventCommand& cmd, field::EventCharacter*&) {
  if (cmd.a < 0 || cmd.a > kLastVehicleKind) return kGoOn;
  for (int h = 0; h < static_cast<int>(data::kHeroCount); ++h)
    world_.field.HeroWalker(h).vehicle = cmd.a;
  return kGoOn;
}

int Interpreter::CmdClearVehicles(const EventCommand& cmd, field::EventCharacter*& character) {
  field::Field& f = world_.field;
  // While the party rides, slot 0 is left out, so its vehicle stays.
  for (int i = f.Riding() ? 1 : 0; i < field::kVehicleSlots; ++i) {
    field::VehicleSlot& slot = f.Slot(i);
    if (slot.character) {
      // Whatever still names the vehicle forgets it before it goes.
      if (character == slot.character.get()) character = nullptr;
      if (f.Resume().character == slot.character.get()) f.Resume().character = nullptr;
      // Moved out, not destroyed: code further up the call may still hold the pointer, and
      // RunScript frees it when the next run starts.
      removed_.push_back(std::move(slot.character));
      f.ClearGrid();
    }
    slot = field::VehicleSlot{};
  }
  world_.state.places.returnTown = Low16(cmd.a);
  return kGoOn;
}

void Interpreter::FillState(platform::Json& state) const {
  using platform::Json;
  Json shown = Json::MakeArray();
  for (const std::string& m : messages_.shown) shown.Push(Json(m));
  state.Set("messages", std::move(shown));
  Json choices = Json::MakeArray();
  for (const std::string& c : messages_.choicesOffered) choices.Push(Json(c));
  state.Set("choices", std::move(choices));
  Json calls = Json::MakeArray();
  for (const std::string& c : requests_) calls.Push(Json(c));
  state.Set("event_requests", std::move(calls));
  state.Set("no_escape", Json(noEscape_));
  Json towns = Json::MakeArray();
  // Stops at the first 0 as CmdTown does; a full list has none and is reported whole.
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
