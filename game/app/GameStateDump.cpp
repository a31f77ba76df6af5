// The game's side of the state dump of headless runs: the party, items,
// windows, music, and the field with its events, vehicles and records.
#include "game/app/GameEventServices.h"
#include "game/app/GameWindow.h"
#include "game/audio/AudioLog.h"
#include "game/audio/Music.h"
#include "game/battle/Battle.h"
#include "game/events/EventServices.h"
#include "game/events/Interpreter.h"
#include "game/field/Field.h"
#include "game/ui/Toolkit.h"
#include "platform/Cp932.h"

namespace app {

using platform::Rect;

// Fills one JSON object with the game as it stands, handing the map side to FillFieldState and the
// rest to the interpreter and the battle. It serves as the state provider while the game runs, and
// the destructor calls it once more to keep a last copy. The toolkit is used without a null test,
// so this must run while toolkit_ exists; music, field, interpreter and battle may each be absent.
void GameWindow::FillStateDump(platform::Json& state) {
  using platform::Json;
  // The cast hands Json a 64-bit integer, so a count above 2147483647 is not narrowed to int here.
  state.Set("ticks", Json(static_cast<int64_t>(state_.timing.tickCount)));
  state.Set("exit_code", Json(state_.run.exitCode));
  // Written as the enumerator's number: reordering ScreenState changes what a reader of the dump
  // sees.
  state.Set("screen_state", Json(static_cast<int>(state_.screenState)));
  state.Set("title_left", Json(leftTitle_));
  state.Set("full_screen", Json(fullScreen_));
  state.Set("gold", Json(state_.party.gold));
  state.Set("save_allowed", Json(state_.saveAllowed));
  // Without a project file SetupWindow makes no music_, so the name then comes from the game
  // state. Names are held in CP932 and converted, as JSON text is UTF-8.
  state.Set("music",
            Json(platform::Cp932ToUtf8(music_ ? music_->CurrentMusicName() : state_.currentMusic)));
  Json musicLog = Json::MakeArray();
  for (const std::string& name : audio::MusicLog()) musicLog.Push(Json(name));
  state.Set("music_log", std::move(musicLog));
  Json soundLog = Json::MakeArray();
  for (const std::string& name : audio::SoundLog()) soundLog.Push(Json(name));
  state.Set("sound_log", std::move(soundLog));

  Json party = Json::MakeArray();
  for (int i = 0; i < state_.party.partySize; ++i) {
    const game::PartyMember& m = state_.party.members[i];
    Json member = Json::MakeObject();
    member.Set("hero", Json(static_cast<int>(m.heroNumber)));
    member.Set("name", Json(platform::Cp932ToUtf8(m.name.View())));
    member.Set("level", Json(static_cast<int>(m.level)));
    member.Set("hp", Json(static_cast<int>(m.hp)));
    member.Set("max_hp", Json(static_cast<int>(m.maxHp)));
    member.Set("mp", Json(static_cast<int>(m.mp)));
    member.Set("max_mp", Json(static_cast<int>(m.maxMp)));
    member.Set("exp", Json(static_cast<int64_t>(m.experience)));
    member.Set("status", Json(static_cast<int>(m.status)));
    member.Set("attack", Json(static_cast<int>(m.attack)));
    member.Set("defence", Json(static_cast<int>(m.defence)));
    member.Set("agility", Json(static_cast<int>(m.agility)));
    member.Set("strength", Json(static_cast<int>(m.strength)));
    member.Set("vitality", Json(static_cast<int>(m.vitality)));
    member.Set("intelligence", Json(static_cast<int>(m.intelligence)));
    member.Set("luck", Json(static_cast<int>(m.luck)));
    Json equipment = Json::MakeArray();
    // Equipment is kept by hero number, not by place in the party: hero 3 in the first place reads
    // row 3. The mask holds the row within 0 to 7, so a hero number of 9 would read row 1. The
    // entries are signed, and a negative one stays negative in the dump.
    for (int8_t item : state_.party.equipment[m.heroNumber & 7])
      equipment.Push(Json(static_cast<int>(item)));
    member.Set("equipment", std::move(equipment));
    party.Push(std::move(member));
  }
  state.Set("party", std::move(party));

  Json items = Json::MakeObject();
  for (size_t i = 0; i < state_.party.items.size(); ++i) {
    // Only nonzero entries are written, keyed by their index as text: a 3 at index 12 becomes
    // "12": 3. A reader has to take a missing key as zero.
    if (state_.party.items[i] != 0)
      items.Set(std::to_string(i), Json(static_cast<int>(state_.party.items[i])));
  }
  state.Set("items", std::move(items));

  Json windows = Json::MakeArray();
  for (int slot = 0; slot < ui::kSlotCount; ++slot) {
    const ui::ToolkitWindow* w = toolkit_->SlotWindow(slot);
    // Empty slots are left out, so a window's place in the array is not its slot number; the entry
    // carries the slot itself.
    if (!w) continue;
    Json entry = Json::MakeObject();
    Rect r = w->WindowRect();
    entry.Set("slot", Json(slot));
    entry.Set("x", Json(r.left));
    entry.Set("y", Json(r.top));
    entry.Set("w", Json(r.Width()));
    entry.Set("h", Json(r.Height()));
    Json texts = Json::MakeArray();
    for (int field = 1; field < ui::kMaxFields; ++field) {
      // Field numbers start at 1. Missing and empty fields are skipped, so a text's place in the
      // array does not tell its field number: with only fields 1 and 4 filled, field 4 comes
      // second.
      if (!w->HasField(field) || w->FieldText(field).empty()) continue;
      texts.Push(Json(platform::Cp932ToUtf8(w->FieldText(field))));
    }
    entry.Set("texts", std::move(texts));
    windows.Push(std::move(entry));
  }
  state.Set("windows", std::move(windows));
  FillFieldState(state);
  // The events' texts, then the battle's state and the message window's
  // texts of both in the order shown.
  if (interpreter_) interpreter_->FillState(state);
  // Called with or without a battle; battle_.get() is null when none is running.
  battle::FillBattleState(state, state_, battle_.get());
}

// Writes the field's part of the dump from the field object and the shared game state. Without a
// field the map is -1 and nothing else is written, so a reader should look at the map before
// expecting the leader, flags or events.
void GameWindow::FillFieldState(platform::Json& state) {
  using platform::Json;
  if (!field_) {
    state.Set("map", Json(-1));
    return;
  }
  const field::Field& f = *field_;
  state.Set("map", Json(f.CurrentMap()));
  const field::MapCharacter& leader = f.PlayerCharacter();
  Json l = Json::MakeObject();
  l.Set("x", Json(leader.x));
  l.Set("y", Json(leader.y));
  l.Set("facing", Json(leader.facing));
  l.Set("vehicle", Json(leader.vehicle));
  l.Set("movement_type", Json(leader.movementType));
  l.Set("display", Json(leader.display));
  state.Set("leader", std::move(l));
  state.Set("riding", Json(f.Riding()));
  state.Set("movement_lock", Json(state_.movementLock));
  // Taken from the nested-window flag, the same one that holds back field input, and not from
  // battle_.
  state.Set("in_battle", Json(state_.run.nestedWindowOpen));
  Json scroll = Json::MakeObject();
  scroll.Set("x", Json(f.ScrollX()));
  scroll.Set("y", Json(f.ScrollY()));
  state.Set("scroll", std::move(scroll));
  Json flags = Json::MakeArray();
  for (int i = 0; i < field::kFlagCount; ++i) {
    // Lists the numbers of the set flags in rising order instead of one value per flag: with only
    // flags 3 and 17 set the array is [3, 17].
    if (state_.flags.test(static_cast<size_t>(i))) flags.Push(Json(i));
  }
  state.Set("flags", std::move(flags));
  Json events = Json::MakeArray();
  for (const auto& e : f.Events()) {
    Json o = Json::MakeObject();
    o.Set("number", Json(static_cast<int>(e->eventNumber)));
    o.Set("x", Json(e->x));
    o.Set("y", Json(e->y));
    o.Set("page", Json(e->currentPage));
    o.Set("display", Json(e->display));
    o.Set("facing", Json(e->facing));
    o.Set("cooldown", Json(e->cooldown));
    events.Push(std::move(o));
  }
  state.Set("events", std::move(events));
  Json vehicles = Json::MakeArray();
  for (int i = 0; i < field::kVehicleSlots; ++i) {
    const field::VehicleSlot& s = f.Slot(i);
    // The first slot without a character ends the list, so a slot filled beyond a gap would not
    // appear.
    if (!s.character) break;
    Json o = Json::MakeObject();
    o.Set("slot", Json(i));
    o.Set("event", Json(static_cast<int>(s.eventNumber)));
    o.Set("map", Json(static_cast<int64_t>(s.map)));
    o.Set("x", Json(s.character->x));
    o.Set("y", Json(s.character->y));
    // The same character field that the leader's entry writes as "vehicle".
    o.Set("kind", Json(s.character->vehicle));
    vehicles.Push(std::move(o));
  }
  state.Set("vehicles", std::move(vehicles));
  Json runs = Json::MakeArray();
  // Runs and encounters are written in the order in which the field holds them; neither list is
  // sorted or shortened here.
  for (const field::EventRun& r : f.Runs()) {
    Json o = Json::MakeObject();
    o.Set("event", Json(r.event));
    o.Set("page", Json(r.page));
    o.Set("index", Json(r.index));
    runs.Push(std::move(o));
  }
  state.Set("event_runs", std::move(runs));
  Json encounters = Json::MakeArray();
  for (const field::EncounterRecord& e : f.Encounters()) {
    Json o = Json::MakeObject();
    o.Set("party", Json(e.party));
    o.Set("step", Json(e.step));
    o.Set("x", Json(e.x));
    o.Set("y", Json(e.y));
    encounters.Push(std::move(o));
  }
  state.Set("encounters", std::move(encounters));
  state.Set("encounter_steps", Json(f.EncounterSteps()));
  state.Set("field_ticks", Json(static_cast<int64_t>(f.Ticks())));
}

}  // namespace app
