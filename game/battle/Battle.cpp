// Set-up, the battle's own loop, the release and the field brought back.
#include "game/battle/Battle.h"

#include <algorithm>

#include "game/battle/Actions.h"
#include "game/battle/Rewards.h"
#include "game/battle/StatusWindow.h"
#include "game/battle/Turns.h"
#include "game/battle/Values.h"
#include "game/graphics/Transitions.h"
#include "platform/Cp932.h"
#include "platform/Keys.h"
#include "platform/System.h"

namespace battle {

namespace {

constexpr int kCursorArrow = 7;
constexpr int kTownTransition = 13;

// Command window entries: fight, magic, item, escape, auto battle.
constexpr size_t kCommandTexts[] = {5, 1, 0, 6, 7};

}  // namespace

// Without a running battle the "battle" object is left out, but both message lists are still
// written. Whether a battle runs is read from the state's flag and not from the pointer, so the
// two can differ while a Battle exists that Run has not started.
void FillBattleState(platform::Json& state, const game::GameState& game, const Battle* running) {
  using platform::Json;
  state.Set("in_battle", Json(game.run.nestedWindowOpen));
  if (running != nullptr) running->FillState(state);
  // The message window's texts in the order shown, events' and battles'
  // together, and the battles' alone.
  Json all = Json::MakeArray();
  Json battles = Json::MakeArray();
  for (const game::GameState::ShownMessage& m : game.shownMessages) {
    all.Push(Json(platform::Cp932ToUtf8(m.text)));
    if (m.battle) battles.Push(Json(platform::Cp932ToUtf8(m.text)));
  }
  state.Set("messages", std::move(all));
  state.Set("battle_messages", std::move(battles));
}

// The scene gets a reference to b_ and the context a pointer to it, so b_ must stay declared
// before scene_ and ctx_ in the class: members are built in declaration order. A party number
// outside the table leaves b_.party as default-constructed, and Run then decides by its used slots
// whether there is anything to fight.
Battle::Battle(game::GameState& state, const game::GameData& data, graphics::Screen& screen,
               ui::Toolkit& toolkit, BattleServices& services, int party, bool noEscape)
    : state_(state),
      data_(data),
      screen_(screen),
      toolkit_(toolkit),
      services_(services),
      scene_(screen, data.gameFolder, b_, *this),
      ctx_{state, data, *this, *this, &b_} {
  b_.partyIndex = party;
  b_.noEscape = noEscape;
  if (party >= 0 && party < static_cast<int>(data::kEnemyPartyCount)) {
    b_.party = data.databases.Party(party);
  }
}

Battle::~Battle() = default;

// The low 16 bits of the project's system word are the base wait for messages: 0x000203E8 gives
// 0x03E8, which is 1000.
int Battle::MessageWait() const { return static_cast<int>(data_.project.systemWord & 0xFFFF); }

// Runs the battle on the caller's stack: encounter sound, SetUp, a loop that feeds queued list
// events to the command methods (which play the rounds themselves), then release and the way back
// to the field. After the flag below is set, every return has to clear it again, or the game goes
// on believing that a battle runs.
BattleOutcome Battle::Run() {
  // One battle at a time; an empty party record is no battle.
  if (state_.run.nestedWindowOpen || b_.party.SlotsUsed() == 0) return BattleOutcome::NotFought;
  // Set for the whole battle: this is what "a battle runs" means everywhere.
  state_.run.nestedWindowOpen = true;
  // Held as a local so that the list windows report to this battle until Run returns, whichever
  // return is taken.
  const ui::ListWait waiting(toolkit_, *this);
  toolkit_.CloseWindowSlot(ui::kMessageSlot, true);
  // The field music has to be remembered before it is stopped, as ResumeFieldMusic brings it back
  // after the battle.
  services_.SaveFieldMusic();
  services_.StopMusic();

  // A MIDI encounter sound is a jingle: flagged before it plays, so that its
  // end is reported instead of starting it again.
  const std::string& encounter =
      data_.project.musicEntries[static_cast<size_t>(data::kMusicEncounter)].name.text;
  const bool midi = encounter.find(".mid") != std::string::npos;
  if (midi) services_.SetJinglePlaying(true);
  services_.PlaySystemMusic(data::kMusicEncounter);
  screen_.ApplyTint(graphics::TintMode::FlashTwice, graphics::Tint{200, 200, 200, 0});
  // Entry 1 covers leaving the field here and showing it again at the end; entry 2 covers showing
  // the battle scene and erasing it.
  const auto& effects = state_.transitionEffects;
  graphics::EraseScreen(screen_, static_cast<graphics::TransitionEffect>(effects[1]));
  graphics::EraseScreen(screen_, graphics::TransitionEffect::Cut);
  state_.screenState = game::ScreenState::Erased;
  WaitForEncounterSound(midi);
  services_.PlaySystemMusic(data::kMusicBattle);
  b_.exitValue = 0;

  // Stopping is tested first, so quitting during the encounter sound skips loading the scene. With
  // setUp false the loop and release are passed over, the field is shown again and the outcome
  // stays NotFought.
  const bool setUp = !Stopping() && SetUp();
  if (setUp) {
    toolkit_.PumpPending();
    // Events reported up to this point are dropped, so the first command comes from a choice made
    // once the loop runs.
    events_.clear();
    while (!Over()) {
      // Does nothing while a member can be asked; otherwise it plays rounds until somebody can
      // give a command again or the battle ends.
      if (events_.empty()) PlayWithoutCommands();
      HandleEvents();
      if (Over()) break;
      if (!toolkit_.PumpPending()) break;
      // Sleeps for at most about 10 ms, and not at all when the pump has just queued a choice.
      if (events_.empty()) platform::IdleUntil(platform::Ticks() + 10);
    }
    services_.SetBattleCursor(kCursorArrow);
    // Decided before ReleasePictures strips most of the members' status bits. Defeat takes
    // precedence over the exit value in the outcome below.
    if (CanFightCount(state_.party) == 0) defeat_ = true;
    toolkit_.CloseAllWindows(false);
    ReleasePictures();
    graphics::EraseScreen(screen_, static_cast<graphics::TransitionEffect>(
                                       b_.exitValue > 0 ? kTownTransition : effects[2]));
    state_.screenState = game::ScreenState::Erased;
    services_.StopMusic();
    services_.StopSounds();
    // When the game is quitting, neither the defeat request nor the field's picture and music are
    // touched; this early return therefore clears the battle flag itself.
    if (Stopping()) {
      state_.run.nestedWindowOpen = false;
      return BattleOutcome::Stopped;
    }
    services_.ReloadFieldSheets();
    // Music resumes here only if the party stays where it was. After a teleport it resumes once
    // MoveToTown has run, and after a defeat this method does not resume it.
    if (!defeat_ && !services_.LeavingMap() && b_.exitValue <= 0) services_.ResumeFieldMusic();
  }

  BattleOutcome outcome = BattleOutcome::NotFought;
  if (defeat_) {
    state_.run.defeatRequest = true;
    state_.Interrupt();
    outcome = BattleOutcome::Lost;
  } else {
    // If the game is already leaving the map, drawing the old field or moving to a town would get
    // in the way of that move, so both are skipped.
    if (!services_.LeavingMap()) {
      if (b_.exitValue <= 0) {
        services_.ShowField(static_cast<int>(effects[1]));
        state_.screenState = game::ScreenState::FieldShown;
      } else {
        // The exit value is the number of the town's map record; the place where the party arrives
        // comes from the destination fields of that record.
        const data::MapRecord& town = data_.project.Map(static_cast<uint32_t>(b_.exitValue));
        services_.MoveToTown(town.destinationMap, town.destinationX, town.destinationY,
                             kTownTransition);
        services_.ResumeFieldMusic();
      }
    }
    if (setUp) {
      // With defeat ruled out, -1 gives Fled, a map number such as 12 gives Teleported, and 0
      // counts as Won.
      outcome = b_.exitValue < 0   ? BattleOutcome::Fled
                : b_.exitValue > 0 ? BattleOutcome::Teleported
                                   : BattleOutcome::Won;
    }
  }
  state_.run.nestedWindowOpen = false;
  return outcome;
}

void Battle::WaitForEncounterSound(bool midi) {
  // A MIDI until its end is reported, a wave until the effect channels are
  // silent; Space or Enter cuts it short and stops the sound.
  platform::GetAsyncKeyState(platform::VK_SPACE);
  platform::GetAsyncKeyState(platform::VK_RETURN);
  while (!Stopping() && ((midi && services_.JinglePlaying()) || services_.EffectSoundsPlaying())) {
    // The high bit means the key is down now, the low bit that it was pressed since the last read,
    // so a quick tap between two passes counts too.
    if ((platform::GetAsyncKeyState(platform::VK_SPACE) & 0x8001) ||
        (platform::GetAsyncKeyState(platform::VK_RETURN) & 0x8001)) {
      services_.StopMusic();
      services_.StopSounds();
      break;
    }
    if (!toolkit_.PumpPending()) break;
    platform::IdleUntil(platform::Ticks() + 10);
  }
  // Cut short or stopped, the jingle's end will not be reported now.
  services_.SetJinglePlaying(false);
}

// Tested between events, rounds and pumps. Any one condition ends the battle: quitting, no enemy
// with hp left, no member able to fight, or a flight or teleport recorded in exitValue.
bool Battle::Over() const {
  return Stopping() || b_.StandingEnemies() == 0 || CanFightCount(state_.party) == 0 ||
         b_.exitValue != 0;
}

// Prepares b_ first, then the picture, then the windows. A scene that fails to load returns false
// before a window is opened or the screen state is changed, and Run then skips its release steps.
bool Battle::SetUp() {
  b_.autoBattle = false;
  b_.experienceSum = 0;
  b_.goldSum = 0;
  b_.currentMember = 0;
  b_.droppedItem = -1;
  // Indexed by party position, for the whole party and not just the four who fight. The saved
  // array has eight entries, so kHeroCount must not exceed 8.
  for (size_t i = 0; i < data::kHeroCount; ++i) {
    const data::Battler& m = state_.party.members[i];
    b_.saved[i] = {m.attack, m.defence, m.agility};
  }
  CopyEnemies();
  if (!scene_.Load(data_.databases)) return false;
  scene_.Show(state_.transitionEffects[2]);
  state_.screenState = game::ScreenState::FieldShown;

  toolkit_.OpenWindow(ui::kMessageSlot, platform::Rect::FromSize(92, 10, 456, 92));
  SetMessageText(data_.texts.Get(70));
  OpenStatusWindow(toolkit_, state_.party, data_.texts);
  OpenCommandWindow();
  // Picks the current member, so it has to come before MarkCurrent. If nobody can give a command,
  // the loop in Run starts with PlayWithoutCommands.
  FindCommandGiver(0);
  MarkCurrent();
  return true;
}

// Builds each enemy as a fresh copy of its monster record with full hp and mp, so damage in battle
// leaves the database alone and two slots with the same monster are hurt separately. The used
// slots are taken to be the first SlotsUsed() ones; the others are reset to a default Battler.
void Battle::CopyEnemies() {
  b_.enemyCount = b_.party.SlotsUsed();
  for (int s = 0; s < static_cast<int>(data::kEnemySlots); ++s) {
    data::Battler& e = b_.enemies[static_cast<size_t>(s)];
    e = data::Battler();
    if (s >= b_.enemyCount) continue;
    const data::Battler& m =
        data_.databases.Monster(b_.party.slots[static_cast<size_t>(s)].monster);
    e.hp = e.maxHp = m.maxHp;
    e.mp = e.maxMp = m.maxMp;
    e.agility = m.agility;
    e.defence = m.defence;
    e.attack = m.attack;
    e.experience = m.experience;
    e.gold = m.gold;
    e.drop = m.drop;
    e.unused2A = m.unused2A;
    e.name = m.name;
    e.magicEffectiveness = m.magicEffectiveness;
    e.actions = m.actions;
    e.status = 0;
    e.sleepCounter = 0;
  }
}

// CommandChosen takes the row number as the command itself, so the order of kCommandTexts must
// match the Command enum, with auto battle last: row 0 is kFight, row 3 kEscape, row 4 kAutoRow.
void Battle::OpenCommandWindow() {
  std::string text;
  int widest = 0;
  for (size_t n : kCommandTexts) {
    const std::string_view word = data_.texts.Get(n);
    widest = std::max(widest, static_cast<int>(platform::CharCount(word)));
    if (!text.empty()) text += "\n";
    text += word;
  }
  toolkit_.OpenListWindow(10, 280, 0, 5, text, widest, ui::kWrapCentre, ui::kBattleCommandSlot, 0);
}

void Battle::ReleasePictures() {
  scene_.Release();
  // Drops a menu request made during the battle, which would otherwise still be pending back on
  // the field.
  state_.input.menuRequest = false;
  for (int i = 0; i < state_.party.BattleMemberCount(); ++i) {
    data::Battler& m = state_.party.members[static_cast<size_t>(i)];
    // Poison and paralysis outlast the battle; every other status bit of the battle members is
    // cleared.
    m.status &= data::kStatusPoison | data::kStatusParalysis;
  }
}

// Takes events in the order they were reported. A handler can play a whole round, so Over is
// tested again before each one and whatever is left is ignored once the battle is decided.
void Battle::HandleEvents() {
  while (!events_.empty() && !Over()) {
    // Copied, not referenced, because the entry is popped before its handler runs and handlers may
    // lead to new entries.
    const ListEvent e = events_.front();
    events_.pop_front();
    if (e.cancel) {
      Cancelled(e.slot);
      continue;
    }
    // Choices made by keyboard arrive with kKeyboardSelection added: kKeyboardSelection + 2 and a
    // plain 2 both mean row 2.
    const int row = e.value >= ui::kKeyboardSelection ? e.value - ui::kKeyboardSelection : e.value;
    switch (e.slot) {
      case ui::kBattleCommandSlot:
        CommandChosen(row);
        break;
      case ui::kChoiceSlot:
        EnemyChosen(row);
        break;
      case ui::kMagicListSlot:
        MagicChosen(row);
        break;
      case ui::kItemListSlot:
        ItemChosen(row);
        break;
      case ui::kMemberListSlot:
        TargetChosen(row);
        break;
      case ui::kTownListSlot:
        TownChosen(row);
        break;
      default:
        break;
    }
  }
}

// Clearing the flag is enough to end the loop in AutoBattle, which tests it after each
// EndMemberInput and then reopens the command window.
void Battle::StopAuto() {
  // The arrow comes back at once; the round that runs plays out.
  if (b_.autoBattle) services_.SetBattleCursor(kCursorArrow);
  b_.autoBattle = false;
}

// Choices are only queued here and acted on from Run's loop, so no list is closed and no round
// played inside the window's own notification.
void Battle::OnListSelect(int slot, int value) { events_.push_back({slot, value, false}); }

void Battle::OnListCancel(int slot) { events_.push_back({slot, -1, true}); }

// Unlike choices, a page turn is served at once, since the window needs its rows before it is
// shown again.
bool Battle::OnListPage(int slot, int page) {
  FillPage(slot, page);
  return true;
}

// ---- messages and the picture ---------------------------------------------------

void Battle::SetMessageText(std::string_view text) {
  state_.shownMessages.push_back({std::string(ui::FitToBuffer(text, 1024)), true});
  ui::ToolkitWindow* w = toolkit_.SlotWindow(ui::kMessageSlot);
  if (w == nullptr) {
    w = toolkit_.OpenWindow(ui::kMessageSlot, platform::Rect::FromSize(92, 10, 456, 92));
  }
  ui::Toolkit::SetFieldText(w, text, 1);
  toolkit_.GameWindow().Update();
}

void Battle::ShowMessage(std::string_view text, double factor) {
  SetMessageText(text);
  int wait = static_cast<int>(MessageWait() * factor);
  // A positive factor waits at least 1: a base wait of 1 with factor 0.5 truncates to 0 and is
  // raised to 1. Factor 0 passes 0 on.
  if (factor > 0 && wait == 0) wait = 1;
  toolkit_.WaitForInput(wait);
}

// Takes actor numbers, below 100 a member and from 100 an enemy slot; an actor the context does
// not find gives an empty name.
std::string Battle::Name(int who) {
  const data::Battler* b = ctx_.BattlerAt(who);
  return b != nullptr ? b->name.Str() : std::string();
}

void Battle::PlaySound(std::string_view fileName) { services_.PlaySound(fileName); }
void Battle::PlaySystemMusic(int entry) { services_.PlaySystemMusic(entry); }
void Battle::MemberHit(int /*member*/) {
  // Only the full screen shakes, with the message and status windows out of
  // the way meanwhile.
  if (!screen_.FullScreen()) return;
  ui::ToolkitWindow* message = toolkit_.SlotWindow(ui::kMessageSlot);
  ui::ToolkitWindow* status = toolkit_.SlotWindow(ui::kBattleStatusSlot);
  if (message != nullptr) message->Show(false);
  if (status != nullptr) status->Show(false);
  screen_.ApplyTint(graphics::TintMode::SmallShake);
  if (message != nullptr) message->Show(true);
  if (status != nullptr) status->Show(true);
}
void Battle::BlinkEnemy(int slot) { scene_.BlinkEnemy(slot); }
void Battle::FadeOutEnemy(int slot, int transition) { scene_.FadeOutEnemy(slot, transition); }
void Battle::DrawEnemies() { scene_.DrawEnemies(); }
void Battle::PlayAnimation(int animation, int slot) { scene_.PlayAnimation(animation, slot); }
void Battle::Flash(graphics::TintMode mode, const graphics::Tint& tint) {
  screen_.ApplyTint(mode, tint);
}
void Battle::RefreshStatusWindow() {
  // The namespace is needed: inside the class the plain name finds this method, which takes no
  // arguments.
  battle::RefreshStatusWindow(toolkit_, state_.party, data_.texts);
}
void Battle::ReselectPages() { services_.ReselectPages(); }
bool Battle::Riding() const { return services_.Riding(); }

void Battle::FillState(platform::Json& state) const {
  using platform::Json;
  Json battle = Json::MakeObject();
  // Back to the editor's number, which counts from 1: index 0 is written as 1.
  battle.Set("party", Json(b_.partyIndex + 1));
  battle.Set("round", Json(b_.round));
  battle.Set("auto", Json(b_.autoBattle));
  battle.Set("experience_sum", Json(b_.experienceSum));
  battle.Set("gold_sum", Json(b_.goldSum));
  battle.Set("dropped_item", Json(b_.droppedItem));
  Json enemies = Json::MakeArray();
  // Fallen enemies stay in the list with their hp, so positions keep matching the slots.
  for (int s = 0; s < b_.enemyCount; ++s) {
    const data::Battler& e = b_.enemies[static_cast<size_t>(s)];
    Json o = Json::MakeObject();
    o.Set("slot", Json(s));
    o.Set("number", Json(b_.party.slots[static_cast<size_t>(s)].monster));
    o.Set("name", Json(platform::Cp932ToUtf8(e.name.View())));
    o.Set("hp", Json(static_cast<int>(e.hp)));
    o.Set("max_hp", Json(static_cast<int>(e.maxHp)));
    o.Set("status", Json(static_cast<int>(e.status)));
    enemies.Push(std::move(o));
  }
  battle.Set("enemies", std::move(enemies));
  state.Set("battle", std::move(battle));
}

}  // namespace battle
