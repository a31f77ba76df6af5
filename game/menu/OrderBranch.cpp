// Changing the marching order in the party menu: the player names the
// members for the places one after another; a cancel takes the last one
// back, or with nobody placed leaves the order as it was.
#include <algorithm>

#include "game/battle/Format.h"
#include "game/menu/OrderChange.h"
#include "game/menu/PartyMenu.h"

namespace menu {

namespace {

constexpr int kFirstLineField = 40;
constexpr int kLineHeight = 20;

}  // namespace

void PartyMenu::ChangeOrder() {
  game::PartyRoster& party = state_.party;
  const int n = std::clamp(party.partySize, 0, static_cast<int>(data::kHeroCount));
  if (n < 2) return;
  const int height = (n + 2) * kLineHeight;
  ui::ToolkitWindow* lines = toolkit_.OpenWindow(
      kOrderWindowSlot, platform::Rect::FromSize(200, 190 - height, 200, height));
  std::string names;
  for (int i = 0; i < n; ++i) {
    if (i > 0) names += '\n';
    names += party.members[static_cast<size_t>(i)].name.Str();
  }
  toolkit_.OpenListWindow(80, 180, 160, n, names, 0, ui::kWrapLeft, kMemberListSlot, 0);
  Deactivate(kMainMenuSlot);
  auto line = [&](int k, const std::string& text) {
    if (ui::ToolkitWindow* w = Window(kOrderWindowSlot)) w->SetFieldText(kFirstLineField + k, text);
  };
  auto nameOf = [&](int member) { return party.members[static_cast<size_t>(member)].name.Str(); };
  if (lines != nullptr) line(0, "1");

  std::vector<int> placed;
  bool cancelled = false;
  while (static_cast<int>(placed.size()) < n - 1) {
    // The windows may go (a click beside them, the game stopping): then
    // nothing changes.
    if (state_.run.Stopping() || !state_.input.menuRequest || !Window(kMemberListSlot) ||
        !Window(kOrderWindowSlot)) {
      cancelled = true;
      break;
    }
    if (events_.empty()) {
      toolkit_.WaitForInput(1);
      continue;
    }
    const ListEvent e = events_.front();
    events_.pop_front();
    if (e.slot != kMemberListSlot) continue;
    const int k = static_cast<int>(placed.size());
    if (e.cancel) {
      if (placed.empty()) {
        cancelled = true;
        break;
      }
      const int last = placed.back();
      placed.pop_back();
      line(k - 1, battle::Format("%d", k));
      line(k, "");
      if (ui::ToolkitWindow* w = Window(kMemberListSlot)) w->SetFieldDisabled(last + 1, false);
    } else if (e.value >= 0 && e.value < n &&
               std::find(placed.begin(), placed.end(), e.value) == placed.end()) {
      placed.push_back(e.value);
      line(k, battle::Format("%d:%s", k + 1, nameOf(e.value).c_str()));
      if (k + 1 < n) line(k + 1, battle::Format("%d", k + 2));
      if (ui::ToolkitWindow* w = Window(kMemberListSlot)) w->SetFieldDisabled(e.value + 1, true);
    }
    Activate(kMemberListSlot);
  }

  if (!cancelled) {
    const std::vector<int> order = CompleteOrder(placed, n);
    RewriteOrder(party, field_, order);
  }
  toolkit_.CloseWindowSlot(kOrderWindowSlot, false);
  toolkit_.CloseWindowSlot(kMemberListSlot, true);
  Activate(kMainMenuSlot);
}

}  // namespace menu
