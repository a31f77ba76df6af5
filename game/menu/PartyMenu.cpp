/*
 * Runs the party menu as a loop over queued list events. The list windows report through
 * OnListSelect and OnListCancel, which only append to events_; RunFieldMenu takes the events out
 * one by one and Select or Cancel sends each to its branch by window slot. Some slots serve two
 * lists, so choice_, the main-menu row taken last, settles which one is meant. Clearing
 * menuRequest, as CloseMenu does, ends the loop. ChangeOrder is the exception: it runs a loop of
 * its own on the same queue.
 */
#include "game/menu/PartyMenu.h"

#include <algorithm>

#include "game/battle/Format.h"
#include "game/menu/MenuTexts.h"
#include "platform/Cp932.h"
#include "platform/System.h"

namespace menu {

namespace {

constexpr int kMenuRows = 6;
constexpr int kMenuIdleMs = 5;
// Every slot the menu may have opened.
constexpr int kMenuSlots[] = {ui::kPopupSlot,    kTargetListSlot, kOrderWindowSlot,
                              kStatusWindowSlot, kTownListSlot,   kMemberListSlot,
                              kItemListSlot,     kMagicListSlot,  kMainMenuSlot};

}  // namespace

PartyMenu::PartyMenu(game::GameState& state, const game::GameData& data, ui::Toolkit& toolkit,
                     field::Field* field, MenuServices& services)
    : state_(state), data_(data), toolkit_(toolkit), field_(field), services_(services) {}

PartyMenu::~PartyMenu() = default;

// Without a field the three conditions about the leader and the waiting script keep their false
// defaults, so only party size, the running script and the save permission count.
MenuConditions PartyMenu::Conditions() const {
  MenuConditions c;
  c.partySize = state_.party.partySize;
  c.eventRunning = state_.run.scriptRunning;
  c.saveAllowed = state_.saveAllowed;
  if (field_ != nullptr) {
    const field::MapCharacter& leader = field_->PlayerCharacter();
    // The leader is on a tile only with no command pending and a phase that is a multiple of 4:
    // phase 8 passes, phase 6 does not.
    c.leaderBetweenTiles = leader.command != field::kNoCommand || leader.phase % 4 != 0;
    c.playerRouteRunning = leader.HasRoute();
    c.scriptWaitsToResume = field_->Resume().event >= 0;
  }
  return c;
}

// ---- the main menu -------------------------------------------------------------

void PartyMenu::RunFieldMenu() {
  // Set before the first window opens, because the notification handlers drop whatever comes while
  // it is false.
  open_ = true;
  const ui::ListWait waiting(toolkit_, *this);
  events_.clear();
  choice_ = -1;
  acting_ = 0;
  chosenItem_ = chosenMagic_ = -1;
  OpenMainMenu();
  // A click beside the windows closes them all; the menu ends with them.
  while (state_.input.menuRequest && !state_.run.Stopping() && Window(kMainMenuSlot)) {
    // Waiting events are handled before more input is pumped, and the loop conditions are tested
    // again after each, so a choice that closes the menu stops the ones queued behind it.
    if (HandleNextEvent()) continue;
    if (!toolkit_.PumpPending()) {
      // PumpPending returning false is passed on as a quit request, and the menu ends too.
      state_.run.quitRequest = 1;
      break;
    }
    // Idles only when the pump brought no event, so a new choice is handled without the delay.
    if (events_.empty()) platform::IdleUntil(platform::Ticks() + kMenuIdleMs);
  }
  // The loop can end with branch windows still open, as when the game is stopping, so the slots
  // are closed here whatever ended it.
  for (int slot : kMenuSlots) toolkit_.CloseWindowSlot(slot, false);
  toolkit_.CloseWindowSlot(kMainMenuSlot, true);
  events_.clear();
  open_ = false;
}

void PartyMenu::OpenMainMenu() {
  std::string text;
  // Starts at the four characters of kSystem, which is appended after the loop and not measured in
  // it. A longer entry among the five game texts widens the list.
  int widest = 4;
  for (size_t i = 0; i < 5; ++i) {
    const std::string_view entry = data_.texts.Get(i);
    widest = std::max(widest, static_cast<int>(platform::CharCount(entry)));
    text += entry;
    text += '\n';
  }
  text += texts::kSystem;
  toolkit_.OpenListWindow(40, 110, 0, kMenuRows, text, widest, ui::kWrapLeft, kMainMenuSlot,
                          MainMenuDisabledMask(Conditions()));
}

void PartyMenu::OnListSelect(int slot, int value) {
  if (!open_) return;
  ListEvent e{slot, value, false, -1};
  const platform::Point mouse = toolkit_.LastMouseSelection;
  // A selection point of -1, -1 means the keyboard was used, and mouseY then keeps its -1.
  if (mouse != platform::Point{-1, -1}) e.mouseY = toolkit_.GameWindow().DisplayToClient(mouse).y;
  events_.push_back(e);
}

void PartyMenu::OnListCancel(int slot) {
  if (open_) events_.push_back(ListEvent{slot, 0, true, -1});
}

bool PartyMenu::HandleNextEvent() {
  if (events_.empty()) return false;
  // Copied and removed before it is handled, because ChangeOrder runs inside Select and takes
  // events from the same queue.
  const ListEvent e = events_.front();
  events_.pop_front();
  // A window closed since it reported has nothing left to say.
  if (!Window(e.slot)) return true;
  if (e.cancel) {
    Cancel(e.slot);
  } else {
    Select(e);
  }
  return true;
}

void PartyMenu::Select(const ListEvent& e) {
  // Stored before the branch runs, since OpenTargetList places its window by it. A keyboard choice
  // resets it to -1.
  lastMouseY_ = e.mouseY;
  switch (e.slot) {
    case kMainMenuSlot:
      MainChosen(e.value);
      break;
    case kMemberListSlot:
      MemberChosen(e.value);
      break;
    case kMagicListSlot:
      MagicChosen(e.value);
      break;
    case kItemListSlot:
      // Equipment shows its items in the same slot as the item menu, so the main-menu choice
      // decides who gets the row.
      if (choice_ == kMenuEquipment) {
        EquipItemChosen(e.value);
      } else {
        ItemChosen(e.value);
      }
      break;
    case kTownListSlot:
      TownChosen(e.value);
      break;
    case kTargetListSlot:
      if (choice_ == kMenuEquipment) {
        SlotChosen(e.value);
      } else {
        TargetChosen(e.value);
      }
      break;
    case kStatusWindowSlot:
      // A selection in the status window ends the whole menu, while a cancel there goes back to
      // the member list.
      CloseMenu();
      break;
    default:
      break;
  }
}

void PartyMenu::MainChosen(int row) {
  if (row < 0 || row >= kMenuRows) return;
  // Set before the branch opens its list, because MemberChosen, Select and Cancel read it for the
  // shared slots.
  choice_ = row;
  switch (row) {
    case kMenuItems:
      OpenItemList();
      break;
    case kMenuMagic:
      OpenMemberList(90, 240, true);
      break;
    case kMenuEquipment:
      OpenMemberList(80, 160, false);
      break;
    case kMenuStatus:
      OpenMemberList(80, 140, false);
      break;
    case kMenuOrder:
      ChangeOrder();
      break;
    case kMenuSystem:
      OpenSystemList();
      break;
    default:
      break;
  }
}

void PartyMenu::MemberChosen(int row) {
  // The member list and the system list share this slot. In the system list the row is a command,
  // not a member.
  switch (choice_) {
    case kMenuMagic:
      MagicMemberChosen(row);
      break;
    case kMenuEquipment:
      EquipMemberChosen(row);
      break;
    case kMenuStatus:
      if (row >= 0 && row < state_.party.partySize) OpenStatusWindow(row);
      break;
    case kMenuSystem:
      if (row >= 0 && row < 5) services_.OnSystemCommand(row);
      break;
    default:
      break;  // the order change reads its own choices
  }
}

void PartyMenu::OpenMemberList(int x, int width, bool magic) {
  const game::PartyRoster& party = state_.party;
  const int rows = std::clamp(party.partySize, 1, static_cast<int>(data::kHeroCount));
  std::string text;
  uint32_t greyed = 0;
  for (int i = 0; i < party.partySize && i < rows; ++i) {
    if (i > 0) text += '\n';
    text += party.members[static_cast<size_t>(i)].name.Str();
    if (magic && MemberGreyedForMagic(party, i)) greyed |= 1u << i;
  }
  toolkit_.OpenListWindow(x, 105, width, rows, text, 0, ui::kWrapLeft, kMemberListSlot, greyed);
  ui::ToolkitWindow* w = Window(kMemberListSlot);
  // If the window did not open, the main menu is not deactivated and the player can go on from
  // there.
  if (w == nullptr) return;
  if (magic) {
    for (int i = 0; i < party.partySize && i < rows; ++i) {
      const data::Battler& m = party.members[static_cast<size_t>(i)];
      // Four MP fields for each member follow the name fields: with two rows, member 0 has fields
      // 3 to 6 and member 1 has 7 to 10.
      const int base = rows + 4 * i + 1;
      w->SetFieldText(base, "MP");
      w->SetFieldText(base + 1, battle::Format("%d", m.mp));
      w->SetFieldText(base + 2, "/");
      w->SetFieldText(base + 3, battle::Format("%d", m.maxMp));
      if (greyed & (1u << i))
        for (int k = 0; k < 4; ++k) w->SetFieldDisabled(base + k, true);
    }
  }
  Deactivate(kMainMenuSlot);
}

void PartyMenu::OpenSystemList() {
  std::string text = std::string(texts::kSaveGame) + "\n" + texts::kLoadGame + "\n" +
                     texts::kScreenMode + "\n" + texts::kVersion + "\n" + texts::kQuit;
  toolkit_.OpenListWindow(80, 180, 160, 5, text, 0, ui::kWrapLeft, kMemberListSlot,
                          SystemListDisabledMask(Conditions()));
  Deactivate(kMainMenuSlot);
}

// ---- cancels -------------------------------------------------------------------

void PartyMenu::Cancel(int slot) {
  // Each case closes one list and activates the one it was opened from. Equipment goes member
  // list, slot list, item list, so a cancel there walks the same way back; in the other branches
  // targetForMagic_ tells which list called.
  switch (slot) {
    case kMainMenuSlot:
      CloseMenu();
      return;
    case kMemberListSlot:
      toolkit_.CloseWindowSlot(slot, true);
      Activate(kMainMenuSlot);
      return;
    case kMagicListSlot:
      toolkit_.CloseWindowSlot(slot, true);
      chosenMagic_ = -1;
      Activate(kMemberListSlot);
      return;
    case kStatusWindowSlot:
      toolkit_.CloseWindowSlot(slot, true);
      Activate(kMemberListSlot);
      return;
    case kTargetListSlot:
      toolkit_.CloseWindowSlot(slot, true);
      if (choice_ == kMenuEquipment) {
        Activate(kMemberListSlot);  // the slot list
      } else {
        Activate(targetForMagic_ ? kMagicListSlot : kItemListSlot);
      }
      return;
    case kItemListSlot:
      toolkit_.CloseWindowSlot(slot, true);
      chosenItem_ = -1;
      Activate(choice_ == kMenuEquipment ? kTargetListSlot : kMainMenuSlot);
      return;
    case kTownListSlot:
      toolkit_.CloseWindowSlot(slot, true);
      Activate(targetForMagic_ ? kMagicListSlot : kItemListSlot);
      return;
    default:
      return;
  }
}

// Leaves menuRequest set, unlike CloseMenu, so an action can clear the screen first and end the
// menu later.
void PartyMenu::CloseMenuWindows() { toolkit_.CloseAllWindows(false); }

void PartyMenu::CloseMenu() {
  toolkit_.CloseAllWindows(false);
  state_.input.menuRequest = false;
}

void PartyMenu::Activate(int slot) {
  if (ui::ToolkitWindow* w = Window(slot)) {
    platform::SendMessage(w, ui::WM_TOOLKIT_ACTIVATE);
    w->BringToTop();
  }
}

void PartyMenu::Deactivate(int slot) {
  if (ui::ToolkitWindow* w = Window(slot)) platform::SendMessage(w, ui::WM_TOOLKIT_DEACTIVATE);
}

void PartyMenu::Popup(int anchorSlot, size_t text) {
  toolkit_.ShowPopup(Window(anchorSlot), data_.texts.Get(text));
}

// ---- paged lists ---------------------------------------------------------------

void PartyMenu::OpenPagedList(int slot, int x, int y, int count) {
  ui::ListStyle style;
  style.rows = ui::kRowsPerPage;
  style.format = ui::kLineLeft;
  ui::ToolkitWindow* w =
      toolkit_.OpenWindow(slot, platform::Rect::FromSize(x, y, 240, 210), &style, count);
  if (w == nullptr) return;
  w->SetFieldText(ui::kPageOpenField, "(");
  w->SetFieldText(ui::kPageNumberField, ui::PageNumberText(0));
  // The division rounds up: a count of exactly one full page gives 1, and one entry more gives 2.
  w->SetFieldText(ui::kPageCountField, battle::Format("/%d )", (count - 1) / ui::kRowsPerPage + 1));
  PaintPage(slot, 0);
}

bool PartyMenu::OnListPage(int slot, int page) {
  // Returning false leaves other slots, and pages turned while the menu is closed, to the caller.
  if (!open_ || (slot != kItemListSlot && slot != kMagicListSlot && slot != kTownListSlot))
    return false;
  PaintPage(slot, page);
  return true;
}

void PartyMenu::PaintPage(int slot, int page) {
  if (slot == kTownListSlot) {
    towns_.FillPage(toolkit_, page);
    return;
  }
  ui::ToolkitWindow* w = Window(slot);
  if (w == nullptr || page < 0 || page > ui::kLastPage) return;
  game::ListBuffer& list = slot == kItemListSlot ? items_ : magic_;
  list.page = page;
  const data::Battler& acting = state_.party.members[static_cast<size_t>(acting_ & 7)];
  for (int r = 0; r < ui::kRowsPerPage; ++r) {
    const int index = page * ui::kRowsPerPage + r;
    std::string name, value;
    bool greyed = false;
    // Rows past the last entry keep empty texts and are not greyed, which wipes what the previous
    // page had written there.
    if (index < list.count) {
      const int n = list.entries[static_cast<size_t>(index)];
      if (slot == kItemListSlot) {
        name = data_.databases.Item(n).name.Str();
        value = battle::Format("(%d)", state_.party.items[static_cast<size_t>(n)]);
      } else if (slot == kMagicListSlot) {
        const data::MagicRecord& magic = data_.databases.Magic(n);
        name = magic.name.Str();
        value = battle::Format("%dpts.", magic.mpCost);
        greyed = magic.GreyedFor(acting.mp);
      }
    }
    w->SetFieldText(r + 1, name);
    // The second column's fields start right after the names, so row r is written and greyed at r
    // + 1 and again kRowsPerPage further on.
    w->SetFieldText(ui::kRowsPerPage + r + 1, value);
    w->SetFieldDisabled(r + 1, greyed);
    w->SetFieldDisabled(ui::kRowsPerPage + r + 1, greyed);
  }
  // Past the last page there is nothing to page to.
  if (page >= (std::max(list.count, 1) - 1) / ui::kRowsPerPage)
    platform::SendMessage(w, ui::WM_TOOLKIT_LAST_PAGE);
}

}  // namespace menu
