// Command input: who gives commands, the command, magic, item, target and
// town lists, cancels and auto battle.
#include <algorithm>

#include "game/battle/Actions.h"
#include "game/battle/Battle.h"
#include "game/battle/Format.h"
#include "game/battle/StatusWindow.h"
#include "game/battle/Turns.h"
#include "game/common/Random.h"
#include "platform/Cp932.h"
#include "platform/Keys.h"
#include "platform/System.h"

namespace battle {

namespace {

constexpr int kCursorAuto = 6;
constexpr int kCursorArrow = 7;
// One past kEscape, the last row that is also a Command value; CommandChosen handles it before its
// range check.
constexpr int kAutoRow = 4;
// What the target list shows beside the names.
enum MemberColumn : int { kNamesOnly, kHpColumn, kMpColumn };

// "%dpts." and "(%d)": the value column of the magic and item lists.
constexpr char kCostFormat[] = "%dpts.";
constexpr char kCountFormat[] = "(%d)";

// Re-enables a list window that sent its choice and puts it in front.
void Activate(ui::Toolkit& toolkit, int slot) {
  // A slot without a window is passed over, which lets Cancelled name both possible parent lists
  // and reach the one that is open.
  if (ui::ToolkitWindow* w = toolkit.SlotWindow(slot)) {
    platform::SendMessage(w, ui::WM_TOOLKIT_ACTIVATE);
    w->BringToTop();
  }
}

}  // namespace

// Keeps the rows in paged_ under the slot number, because OnListPage fills later pages from there
// long after the caller's copy is gone.
void Battle::OpenPagedList(int slot, PagedRows rows) {
  ui::ListStyle style;
  style.rows = ui::kRowsPerPage;
  style.format = ui::kLineLeft;
  // Counted before the move below empties the vectors.
  const int count = static_cast<int>(rows.names.size());
  paged_[static_cast<size_t>(slot)] = std::move(rows);
  ui::ToolkitWindow* w =
      toolkit_.OpenWindow(slot, platform::Rect::FromSize(80, 170, 240, 210), &style, count);
  if (w == nullptr) return;
  w->SetFieldText(ui::kPageOpenField, "(");
  w->SetFieldText(ui::kPageNumberField, ui::PageNumberText(0));
  // Rounds up: with P rows to a page, P entries give (P - 1) / P + 1 = 1 page and P + 1 entries
  // give 2.
  w->SetFieldText(ui::kPageCountField, Format("/%d )", (count - 1) / ui::kRowsPerPage + 1));
  FillPage(slot, 0);
}

// Page numbers count from 0. With P rows to a page, fields 1 to P hold the names and P + 1 to 2P
// the values, so the third row uses fields 3 and P + 3. The town list keeps its own rows and is
// filled by towns_.
void Battle::FillPage(int slot, int page) {
  if (slot == ui::kTownListSlot) {
    towns_.FillPage(toolkit_, page);
    return;
  }
  ui::ToolkitWindow* w = toolkit_.SlotWindow(slot);
  if (w == nullptr || slot < 0 || slot >= static_cast<int>(paged_.size())) return;
  const PagedRows& rows = paged_[static_cast<size_t>(slot)];
  const int count = static_cast<int>(rows.names.size());
  // Runs over the full page even when the entries end earlier: the rest is blanked and enabled, or
  // text and greying of the previous page would remain.
  for (int r = 0; r < ui::kRowsPerPage; ++r) {
    const int i = page * ui::kRowsPerPage + r;
    const bool shown = i >= 0 && i < count;
    const bool disabled = shown && rows.disabled[static_cast<size_t>(i)];
    w->SetFieldText(r + 1, shown ? rows.names[static_cast<size_t>(i)] : std::string());
    w->SetFieldText(ui::kRowsPerPage + r + 1, shown ? rows.values[static_cast<size_t>(i)] : "");
    w->SetFieldDisabled(r + 1, disabled);
    w->SetFieldDisabled(ui::kRowsPerPage + r + 1, disabled);
  }
  // Page 0 of exactly one full page of entries is already the last.
  if ((page + 1) * ui::kRowsPerPage >= count) platform::SendMessage(w, ui::WM_TOOLKIT_LAST_PAGE);
}

// Gives enemy slots in the order they stand on screen, which is also the row order of the enemy
// list. Slots 0, 1 and 2 at x 400, 100 and 250 come out as 1, 2, 0.
std::vector<int> Battle::LiveEnemies() const {
  std::vector<int> live;
  for (int s = 0; s < static_cast<int>(data::kEnemySlots); ++s) {
    if (b_.EnemyStanding(s)) live.push_back(s);
  }
  // Stable, so enemies at the same x keep their slot order.
  std::stable_sort(live.begin(), live.end(), [&](int a, int b) {
    return b_.party.slots[static_cast<size_t>(a)].x < b_.party.slots[static_cast<size_t>(b)].x;
  });
  return live;
}

// Learned levels are stored by hero number, not by party position, so the member's heroNumber is
// looked up first; one outside the table gives an empty list.
std::vector<int> Battle::LearnedMagic(int member) const {
  std::vector<int> out;
  const data::Battler& m = state_.party.members[static_cast<size_t>(member)];
  const int hero = m.heroNumber;
  if (hero < 0 || hero >= static_cast<int>(data::kHeroCount)) return out;
  for (int n = 0; n < static_cast<int>(data::kMagicCount); ++n) {
    const int level = state_.party.magicLevels[static_cast<size_t>(hero)][static_cast<size_t>(n)];
    // The table holds the level at which the hero learns the magic, and 0 or less means not at
    // all. An entry of 5 is known from level 5 on.
    if (level > 0 && level <= m.level) out.push_back(n);
  }
  return out;
}

// Moves currentMember to the first member at or after from who can be asked. If there is none, it
// is set to the member count, and that value is the mark for "nobody to ask" that MarkCurrent,
// CommandChosen and PlayWithoutCommands test for.
bool Battle::FindCommandGiver(int from) {
  const int members = state_.party.BattleMemberCount();
  for (int i = std::max(from, 0); i < members; ++i) {
    if (GivesCommand(state_.party, i)) {
      b_.currentMember = i;
      return true;
    }
  }
  b_.currentMember = members;
  return false;
}

// Unlike FindCommandGiver it leaves currentMember alone when nobody is found, so cancelling at the
// first member stays there.
bool Battle::FindPreviousGiver() {
  for (int i = b_.currentMember - 1; i >= 0; --i) {
    if (GivesCommand(state_.party, i)) {
      b_.currentMember = i;
      return true;
    }
  }
  return false;
}

void Battle::MarkCurrent() {
  SetRowMarker(toolkit_, b_.currentMember, state_.party.BattleMemberCount());
  ui::ToolkitWindow* w = toolkit_.SlotWindow(ui::kBattleCommandSlot);
  if (w == nullptr || b_.currentMember >= state_.party.BattleMemberCount()) return;
  const data::Battler& m = state_.party.members[static_cast<size_t>(b_.currentMember)];
  // Set on every call, on or off, so that one member's silence does not keep magic greyed for the
  // next. Fields count from 1, so field 2 is row 1, kMagic.
  w->SetFieldDisabled(2, (m.status & data::kStatusSilence) != 0);  // the magic entry
}

void Battle::CommandChosen(int row) {
  // While a magic or item list is open a second command is ignored; it would overwrite the entry
  // that the open list is about to complete.
  if (toolkit_.SlotWindow(ui::kMagicListSlot) || toolkit_.SlotWindow(ui::kItemListSlot)) return;
  if (row == kAutoRow) {
    // The flag must be set before AutoBattle is called, since its loop runs only while the flag
    // holds.
    b_.autoBattle = true;
    services_.SetBattleCursor(kCursorAuto);
    toolkit_.CloseWindowSlot(ui::kBattleCommandSlot, true);
    AutoBattle();
    return;
  }
  if (row < 0 || row > kEscape) return;
  const int member = b_.currentMember;
  if (member < 0 || member >= state_.party.BattleMemberCount()) {
    // Nobody is left to ask (every member asleep or paralysed): any choice
    // plays the round.
    EndMemberInput();
    return;
  }
  BattleCommand& c = b_.commands[static_cast<size_t>(member)];
  // Clears target, item and magic as well, so nothing of the member's last round is carried over.
  c = BattleCommand{row, 0, 0, 0};
  switch (row) {
    case kFight: {
      const platform::Point mouse = toolkit_.LastMouseSelection;
      // Opens the list beside the clicked row; a negative y means there is no mouse position to
      // use, and 250 takes its place.
      OpenEnemyList(ui::kChoiceSlot, 90, mouse.y >= 0 ? mouse.y : 250);
      break;
    }
    case kMagic: {
      magicRows_ = LearnedMagic(member);
      if (magicRows_.empty()) {
        toolkit_.ShowPopup(toolkit_.SlotWindow(ui::kBattleCommandSlot), data_.texts.Get(94));
        // The command window has already sent its choice and has to be enabled again, or the
        // member could not choose something else.
        Activate(toolkit_, ui::kBattleCommandSlot);
        return;
      }
      const data::Battler& m = state_.party.members[static_cast<size_t>(member)];
      PagedRows rows;
      for (int n : magicRows_) {
        const data::MagicRecord& magic = data_.databases.Magic(n);
        rows.names.push_back(magic.name.Str());
        rows.values.push_back(Format(kCostFormat, magic.mpCost));
        // Greyed by the member's mp at this moment; the order of rows must stay that of
        // magicRows_, through which MagicChosen translates the index.
        rows.disabled.push_back(magic.GreyedFor(m.mp));
      }
      OpenPagedList(ui::kMagicListSlot, std::move(rows));
      break;
    }
    case kItem: {
      itemRows_.clear();
      PagedRows rows;
      for (int n = 0; n < static_cast<int>(data::kItemCount); ++n) {
        if (state_.party.items[static_cast<size_t>(n)] <= 0) continue;
        // Kinds up to kItemValuable are not offered in battle. Skipped items leave no gap, so
        // itemRows_ is what maps a row back to the item number.
        if (data_.databases.ItemKindOf(n) <= data::kItemValuable) continue;
        itemRows_.push_back(n);
        rows.names.push_back(data_.databases.Item(n).name.Str());
        rows.values.push_back(Format(kCountFormat, state_.party.items[static_cast<size_t>(n)]));
        rows.disabled.push_back(false);
      }
      if (itemRows_.empty()) {
        toolkit_.ShowPopup(toolkit_.SlotWindow(ui::kBattleCommandSlot), data_.texts.Get(92));
        Activate(toolkit_, ui::kBattleCommandSlot);
        return;
      }
      OpenPagedList(ui::kItemListSlot, std::move(rows));
      break;
    }
    case kEscape:
      // Fleeing needs no target. It is this member's command only: the members after them are
      // still asked before the round is played.
      EndMemberInput();
      break;
    default:
      break;
  }
}

void Battle::OpenEnemyList(int slot, int x, int centreY) {
  // Kept as the map from row to slot until the choice arrives; EnemyChosen and TargetChosen both
  // read it.
  enemyRows_ = LiveEnemies();
  std::string text;
  for (int s : enemyRows_) {
    if (!text.empty()) text += "\n";
    text += b_.enemies[static_cast<size_t>(s)].name.Str();
  }
  // 160 wide whatever the names; centred on the row the choice came from.
  const int rows = std::max(1, static_cast<int>(enemyRows_.size()));
  // With 3 rows and a line height of 20, a centre of 250 gives 250 - 30 = 220. A list that would
  // start above the window is moved to 0 below.
  const int y = centreY - rows * toolkit_.LineHeight() / 2;
  toolkit_.OpenListWindow(x, std::max(0, y), 160, rows, text, 0, ui::kWrapCentre, slot, 0);
}

// Lists every battle member without a filter, fallen ones included, so the row is the member's
// index and TargetChosen can store it directly.
void Battle::OpenMemberList(int column) {
  std::string text;
  for (int i = 0; i < state_.party.BattleMemberCount(); ++i) {
    const data::Battler& m = state_.party.members[static_cast<size_t>(i)];
    if (!text.empty()) text += "\n";
    text += m.name.Str();
    if (column == kHpColumn) text += Format(" HP/%d/%d", m.hp, m.maxHp);
    if (column == kMpColumn) text += Format(" MP/%d/%d", m.mp, m.maxMp);
  }
  toolkit_.OpenListWindow(180, 170, 160, std::max(1, state_.party.BattleMemberCount()), text, 0,
                          ui::kWrapLeft, ui::kMemberListSlot, 0);
}

void Battle::OpenTownList() {
  // The party menu's town list: refused with a note while locked, riding or
  // without towns, and then the magic or item is chosen again (nothing is
  // spent).
  const bool magic = b_.commands[static_cast<size_t>(b_.currentMember)].command == kMagic;
  towns_.Open(toolkit_, state_.places, data_.project, data_.texts, services_.Riding(),
              magic ? ui::kMagicListSlot : ui::kItemListSlot);
}

void Battle::EnemyChosen(int row) {
  if (row < 0 || row >= static_cast<int>(enemyRows_.size())) return;
  BattleCommand& c = b_.commands[static_cast<size_t>(b_.currentMember)];
  // With enemyRows_ holding 1, 2, 0, row 1 is slot 2 and the target becomes 102.
  c.target = kEnemyBase + enemyRows_[static_cast<size_t>(row)];
  EndMemberInput();
}

void Battle::MagicChosen(int index) {
  if (index < 0 || index >= static_cast<int>(magicRows_.size())) return;
  BattleCommand& c = b_.commands[static_cast<size_t>(b_.currentMember)];
  c.magic = magicRows_[static_cast<size_t>(index)];
  c.target = 0;
  AskForTarget(data_.databases.Magic(c.magic).Rule(), kNamesOnly);
}

void Battle::ItemChosen(int index) {
  if (index < 0 || index >= static_cast<int>(itemRows_.size())) return;
  BattleCommand& c = b_.commands[static_cast<size_t>(b_.currentMember)];
  c.item = itemRows_[static_cast<size_t>(index)];
  // Stays -1 for the kinds below kItemRestoreHp, which finish here without asking for a target;
  // for the rest AskForTarget or the town list replaces it.
  c.target = -1;
  const int kind = data_.databases.ItemKindOf(c.item);
  if (kind < data::kItemRestoreHp) {
    EndMemberInput();
    return;
  }
  // From here on an item is treated as the magic it casts, so both share one set of target rules.
  // The column shows mp for items that act on it and hp otherwise.
  const int magicKind = ItemMagicKind(data_.databases, c.item);
  const data::MagicKindRule& rule = data::MagicKindOf(magicKind);
  const bool mp =
      rule.mpColumn || kind == data::kItemRestoreMp || kind == data::kItemRaiseIntelligence;
  AskForTarget(rule, mp ? kMpColumn : kHpColumn);
}

// Sets a provisional target and opens the matching list, or ends the member's input where no
// choice is needed. Enemy and member lists share kMemberListSlot, and the provisional value,
// kEnemyBase or 0, is how TargetChosen tells them apart, so it must be set before the list opens.
void Battle::AskForTarget(const data::MagicKindRule& rule, int memberColumn) {
  BattleCommand& c = b_.commands[static_cast<size_t>(b_.currentMember)];
  switch (rule.target) {
    case data::MagicTarget::OneEnemy:
      c.target = kEnemyBase;
      OpenEnemyList(ui::kMemberListSlot, 180, 250);
      break;
    case data::MagicTarget::AllEnemies:
      c.target = kEnemyBase;
      EndMemberInput();
      break;
    case data::MagicTarget::OneMember:
      c.target = 0;
      OpenMemberList(memberColumn);
      break;
    case data::MagicTarget::AllMembers:
    case data::MagicTarget::ReturnTown:
      c.target = 0;
      EndMemberInput();
      break;
    case data::MagicTarget::Town:
      OpenTownList();
      break;
  }
}

void Battle::TargetChosen(int row) {
  BattleCommand& c = b_.commands[static_cast<size_t>(b_.currentMember)];
  // 0 means the member list is open: row 2 is member 2. Otherwise it is the enemy list, where row
  // 0 with enemyRows_[0] = 1 gives 101.
  if (c.target == 0) {
    if (row < 0 || row >= state_.party.BattleMemberCount()) return;
    c.target = row;
  } else {
    if (row < 0 || row >= static_cast<int>(enemyRows_.size())) return;
    c.target = kEnemyBase + enemyRows_[static_cast<size_t>(row)];
  }
  EndMemberInput();
}

void Battle::TownChosen(int index) {
  const int town = towns_.Town(index);
  if (town < 0) return;
  // For a teleport the target is a town map, not an actor number. A row without a town has
  // returned above and leaves the list open.
  b_.commands[static_cast<size_t>(b_.currentMember)].target = town;
  EndMemberInput();
}

// Called when a member's command is complete. It closes the lists and moves on to the next member
// who can be asked; after the last one it plays the round right here, then starts again from
// member 0. Rounds are thus played from within the handler of the final choice.
void Battle::EndMemberInput() {
  for (int slot : {ui::kTownListSlot, ui::kMemberListSlot, ui::kItemListSlot, ui::kMagicListSlot,
                   ui::kChoiceSlot}) {
    toolkit_.CloseWindowSlot(slot, false);
  }
  if (!FindCommandGiver(b_.currentMember + 1)) {
    toolkit_.CloseWindowSlot(ui::kBattleCommandSlot, true);
    SetRowMarker(toolkit_, -1, 0);
    b_.currentMember = 0;
    PlayRound();
    // In auto battle the loop in AutoBattle chooses the next commands, so the command window is
    // not brought back here.
    if (Over() || b_.autoBattle) return;
    FindCommandGiver(0);
    PlayWithoutCommands();
    if (Over()) return;
  }
  Activate(toolkit_, ui::kBattleCommandSlot);
  MarkCurrent();
}

void Battle::PlayWithoutCommands() {
  // Nobody can be asked (everyone asleep or paralysed, but not all
  // paralysed): the rounds play on their own until someone can be asked.
  bool played = false;
  while (!Over() && !b_.autoBattle && b_.currentMember >= state_.party.BattleMemberCount()) {
    // Removes the commands of the round before, which nobody has renewed and which would otherwise
    // be carried out again.
    for (BattleCommand& c : b_.commands) c.command = kNoCommand;
    SetRowMarker(toolkit_, -1, 0);
    PlayRound();
    // Sleep or paralysis may have ended during the round; finding a member brings currentMember
    // below the count and ends the loop.
    FindCommandGiver(0);
    played = true;
  }
  // Skipped when no round was played, so the calls from Run's idle loop do not keep raising the
  // command window.
  if (played && !Over() && !b_.autoBattle) {
    Activate(toolkit_, ui::kBattleCommandSlot);
    MarkCurrent();
  }
}

void Battle::Cancelled(int slot) {
  switch (slot) {
    case ui::kBattleCommandSlot:
      // Goes back one member to choose again; the command already stored there is replaced when
      // the new choice comes.
      FindPreviousGiver();
      Activate(toolkit_, ui::kBattleCommandSlot);
      MarkCurrent();
      break;
    case ui::kMagicListSlot:
    case ui::kItemListSlot:
    case ui::kChoiceSlot:
      toolkit_.CloseWindowSlot(slot, true);
      Activate(toolkit_, ui::kBattleCommandSlot);
      break;
    case ui::kMemberListSlot: {
      toolkit_.CloseWindowSlot(slot, true);
      // The mask keeps the index within the four commands even when currentMember is the "nobody"
      // value: 4 & 3 is 0.
      const bool magic = b_.commands[static_cast<size_t>(b_.currentMember & 3)].command == kMagic;
      Activate(toolkit_, magic ? ui::kMagicListSlot : ui::kItemListSlot);
      break;
    }
    case ui::kTownListSlot:
      toolkit_.CloseWindowSlot(slot, true);
      // Either list may have led to the town list; at most one is open, as CommandChosen refuses
      // to open a second, and Activate ignores the other.
      Activate(toolkit_, ui::kItemListSlot);
      Activate(toolkit_, ui::kMagicListSlot);
      break;
    default:
      break;
  }
}

// Gives one member a fight command per pass. EndMemberInput moves to the next member and plays the
// round after the last, so the loop needs no round logic of its own. It ends with the battle or
// when the flag is cleared by Escape or StopAuto.
void Battle::AutoBattle() {
  // Discards an earlier press of Escape, which would switch auto battle off after the first pass.
  platform::GetAsyncKeyState(platform::VK_ESCAPE);
  while (b_.exitValue == 0 && !Stopping() && b_.autoBattle) {
    const std::vector<int> live = LiveEnemies();
    if (live.empty() || CanFightCount(state_.party) == 0) break;
    const int member = b_.currentMember;
    if (member >= 0 && member < state_.party.BattleMemberCount()) {
      const int r = game::Random::UpTo(9);
      int pick = live[0];
      // Of the values 0 to 9, 0 to 4 pick the enemy with the least hp, 5 and 6 the one with the
      // most, and 7 to 9 any standing enemy.
      if (r >= 7) {
        pick = live[static_cast<size_t>(game::Random::UpTo(static_cast<int>(live.size()) - 1))];
      } else {
        for (int s : live) {
          const int hp = b_.enemies[static_cast<size_t>(s)].hp;
          const int best = b_.enemies[static_cast<size_t>(pick)].hp;
          // Ties go to the enemy further right. With hp 30, 10, 10 from left to right, r = 3 ends
          // on the third and r = 6 on the first.
          if (r < 5 ? hp <= best : hp >= best) pick = s;
        }
      }
      b_.commands[static_cast<size_t>(member)] = BattleCommand{kFight, kEnemyBase + pick, 0, 0};
    }
    // Also reached when nobody can be asked: the search then finds no one and the round is played
    // without a new command.
    EndMemberInput();
    if (Over()) break;
    if (platform::GetAsyncKeyState(platform::VK_ESCAPE) & 0x8001) b_.autoBattle = false;
    if (!b_.autoBattle) services_.SetBattleCursor(kCursorArrow);
  }
  // CommandChosen closed the command window when auto battle began, so it is built anew for manual
  // input. When the battle is over it stays closed, as Run closes all windows next.
  if (!b_.autoBattle && !Over() && toolkit_.SlotWindow(ui::kBattleCommandSlot) == nullptr) {
    OpenCommandWindow();
    FindCommandGiver(0);
    MarkCurrent();
  }
}

}  // namespace battle
