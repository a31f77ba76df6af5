// The party menu of the field: the main menu and its branches (items, magic,
// equipment, status, order, system), each list in its window slot, the
// refusals as popups and the way back on a cancel. The game window runs it
// when the player asks for the menu and routes the list windows' choices and
// cancels to it while it is open.
#pragma once

#include <deque>
#include <vector>

#include "game/battle/ActionContext.h"
#include "game/field/Field.h"
#include "game/menu/MenuRules.h"
#include "game/menu/MenuServices.h"
#include "game/state/GameData.h"
#include "game/state/GameState.h"
#include "game/state/PartyLists.h"
#include "game/ui/Toolkit.h"
#include "game/ui/TownList.h"

namespace menu {

// Window slots of the menu.
constexpr int kMainMenuSlot = 2;
constexpr int kMagicListSlot = ui::kMagicListSlot;
constexpr int kItemListSlot = ui::kItemListSlot;
constexpr int kMemberListSlot = ui::kChoiceSlot;  // also the system list
constexpr int kTownListSlot = ui::kTownListSlot;
constexpr int kStatusWindowSlot = ui::kStatusSlot;
constexpr int kOrderWindowSlot = ui::kLinePanelSlot;
constexpr int kTargetListSlot = ui::kMemberListSlot;  // also the slot list

class PartyMenu final : public ui::ListClient,
                        private battle::ActionStage,
                        private battle::BattleMessages {
 public:
  // field may be null before the first map (then the menu knows no walkers).
  PartyMenu(game::GameState& state, const game::GameData& data, ui::Toolkit& toolkit,
            field::Field* field, MenuServices& services);
  ~PartyMenu() override;
  PartyMenu(const PartyMenu&) = delete;
  PartyMenu& operator=(const PartyMenu&) = delete;

  // Opens the main menu and runs it until it closes.
  void RunFieldMenu();
  bool IsOpen() const { return open_; }

  // The list windows' notifications while the menu is open, which is when
  // the menu waits for them (OnMenuSelect and OnMenuCancel; the toolkit has
  // already turned a keyboard value into the entry index).
  void OnListSelect(int slot, int value) override;
  void OnListCancel(int slot) override;
  // A paged list moved to another page: its rows are filled again.
  bool OnListPage(int slot, int page) override;

  // What the greying looks at, as things stand now.
  MenuConditions Conditions() const;

 private:
  struct ListEvent {
    int slot = 0;
    int value = 0;
    bool cancel = false;
    int mouseY = -1;  // client y of a mouse selection, -1 from the keyboard
  };

  // Routing (PartyMenu.cpp).
  void OpenMainMenu();
  bool HandleNextEvent();
  void Select(const ListEvent& e);
  void Cancel(int slot);
  void MainChosen(int row);
  void MemberChosen(int row);
  void Activate(int slot);
  void Deactivate(int slot);
  ui::ToolkitWindow* Window(int slot) const { return toolkit_.SlotWindow(slot); }
  void OpenMemberList(int x, int width, bool magic);
  void OpenSystemList();
  void Popup(int anchorSlot, size_t text);
  // Paged lists (PartyMenu.cpp).
  void OpenPagedList(int slot, int x, int y, int count);
  void PaintPage(int slot, int page);
  // Items, magic, targets, towns (ItemMagicBranch.cpp).
  void OpenItemList();
  void ItemChosen(int index);
  void MagicMemberChosen(int member);
  void MagicChosen(int index);
  void OpenTargetList(int callingSlot, bool mpColumn);
  void TargetChosen(int row);
  void OpenTownList(int callingSlot);
  void TownChosen(int index);
  void UseChosenItem(int target);
  void CastChosenMagic(int target);
  // Equipment (EquipmentBranch.cpp).
  void EquipMemberChosen(int member);
  void SlotChosen(int slot);
  void EquipItemChosen(int index);
  // Status and order (StatusBranch.cpp, OrderBranch.cpp).
  void OpenStatusWindow(int member);
  void ChangeOrder();

  // ActionStage
  void PlaySound(std::string_view fileName) override { services_.PlaySound(fileName); }
  void Flash(graphics::TintMode mode, const graphics::Tint& tint) override {
    services_.Flash(mode, tint);
  }
  void CloseMenuWindows() override;
  void CloseMenu() override;
  void ReselectPages() override { services_.ReselectPages(); }
  bool Riding() const override { return field_ != nullptr && field_->Riding(); }
  void MoveToTown(int map, int x, int y) override { services_.MovePartyTo(map, x, y); }
  // BattleMessages
  void ShowMessage(std::string_view text, double factor) override {
    services_.ShowMessage(text, factor, true);
  }

  game::GameState& state_;
  const game::GameData& data_;
  ui::Toolkit& toolkit_;
  field::Field* field_;
  MenuServices& services_;

  bool open_ = false;
  std::deque<ListEvent> events_;
  int choice_ = -1;       // the main-menu choice
  int acting_ = 0;        // the member whose magic list is open
  int chosenMember_ = 0;  // equipment
  int chosenSlot_ = 0;    // equipment
  int chosenItem_ = -1;
  int chosenMagic_ = -1;
  bool targetForMagic_ = false;  // the target or town list came after a magic
  int lastMouseY_ = -1;          // of the selection being handled
  game::ListBuffer items_, magic_;
  ui::TownList towns_;
};

}  // namespace menu
