/*
 * Runs a shop as a loop of menu, goods list and single deal. RunShop shows the menu and hands each
 * choice to RunDeal, which opens the list, waits, settles at most one item and says whether to
 * return to the menu or leave. While the list is open, OnListPage refills it through FillShopPage,
 * using the list_, count_ and selling_ that RunDeal set up. The number of deals made decides the
 * prompt, the parting line and whether event pages are chosen again.
 */
#include "game/events/Shop.h"

#include <algorithm>

#include "game/events/MessageWindow.h"
#include "game/state/GameData.h"
#include "game/state/GameState.h"
#include "game/ui/Toolkit.h"
#include "platform/System.h"
#include "platform/Window.h"

namespace events {

namespace {

constexpr int kShopMenuTop = 102;
constexpr int kMinMenuWidth = 6;
constexpr platform::Rect kShopListRect{200, 102, 440, 312};
// Items of this kind are refused when the player tries to sell them, whatever their price.
constexpr int kUnsellableKind = 5;
constexpr uint32_t kFormatLeftTop = 0;
constexpr uint32_t kFormatRight = 2;

// "%s （所持金: %d%s）" and "%s (所持金: %d%s)": the prompt with the gold.
std::string BuyPrompt(std::string_view text, int32_t gold, std::string_view currency) {
  return std::string(text) + " \x81\x69\x8f\x8a\x8e\x9d\x8b\xe0: " + std::to_string(gold) +
         std::string(currency) + "\x81\x6a";
}
std::string SellPrompt(std::string_view text, int32_t gold, std::string_view currency) {
  return std::string(text) + " (\x8f\x8a\x8e\x9d\x8b\xe0: " + std::to_string(gold) +
         std::string(currency) + ")";
}

}  // namespace

// Skips n newlines, then takes the text up to the next one: "a\nb\nc" with n = 1 gives "b". The
// last line needs no newline after it.
std::string TextLine(std::string_view text, int n) {
  size_t start = 0;
  for (int line = 0; line < n; ++line) {
    const size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) return {};
    start = nl + 1;
  }
  const size_t end = text.find('\n', start);
  return std::string(text.substr(start, end == std::string_view::npos ? end : end - start));
}

// "X-X" gives items 0 and 2. The list is in ascending order, a short text simply offers less, and
// positions from kItemCount on are ignored.
std::vector<int> ShopGoods(std::string_view goods) {
  std::vector<int> list;
  for (size_t n = 0; n < data::kItemCount && n < goods.size(); ++n) {
    if (goods[n] == 'X') list.push_back(static_cast<int>(n));
  }
  return list;
}

void Shop::FillShopPage(int page, int count, bool selling) {
  // A real count is remembered, so that page changes can pass -1 and still know where the list
  // ends.
  if (count == -1) {
    count = count_;
  } else {
    count_ = count;
  }
  ui::ToolkitWindow* w = world_.toolkit.SlotWindow(ui::kShopListSlot);
  if (!w) return;
  const data::DatabaseTables& db = world_.data.databases;
  for (int i = 0; i < ui::kRowsPerPage; ++i) {
    const int index = page * ui::kRowsPerPage + i;
    if (index >= 0 && index < count && index < static_cast<int>(list_.size())) {
      const data::ItemRecord& item = db.Item(list_[static_cast<size_t>(index)]);
      w->SetFieldFormat(i + 1, kFormatLeftTop);
      w->SetFieldText(i + 1, item.name.View());
      w->SetFieldFormat(i + 11, kFormatRight);
      // The selling price is halved and rounded down, the same sum RunDeal pays out: a price of 7
      // shows 3.
      w->SetFieldText(i + 11, std::to_string(selling ? item.price / 2 : item.price));
    }
    if (index >= count - 1) {
      // Blanks the rows after the last item, which may still hold text from another page. With one
      // item, row 0 is filled and clearing starts at row 1; with none it starts at row 0. A page
      // that the last item fills exactly clears nothing, but still posts the last-page message.
      for (int k = index < count ? i + 1 : i; k < ui::kRowsPerPage; ++k) {
        w->SetFieldText(k + 1, "");
        w->SetFieldText(k + 11, "");
      }
      platform::PostMessage(w, ui::WM_TOOLKIT_LAST_PAGE);
      return;
    }
  }
}

bool Shop::OnListPage(int slot, int page) {
  // Declines pages for other slots or while no list of this shop is open, leaving them to the
  // caller.
  if (!open_ || slot != ui::kShopListSlot) return false;
  page_ = page;
  FillShopPage(page, -1, selling_);
  return true;
}

Shop::Step Shop::RunDeal(bool selling, int& deals) {
  game::GameState& state = world_.state;
  ui::Toolkit& toolkit = world_.toolkit;
  const data::SystemText& texts = world_.data.texts;
  const std::string_view currency = world_.data.project.currency.View();
  page_ = 0;
  selling_ = selling;
  if (selling) {
    // Selling builds its own list from what the party carries; for buying, RunShop has already
    // filled list_.
    list_.clear();
    for (size_t n = 0; n < data::kItemCount; ++n) {
      if (state.party.items[n] > 0) list_.push_back(static_cast<int>(n));
    }
  }
  const int count = static_cast<int>(list_.size());
  if (count == 0) {
    // The menu window is left open under the popup, and RunShop copes with finding it there on its
    // next round.
    toolkit.ShowPopup(toolkit.SlotWindow(ui::kChoiceSlot), texts[selling ? 90 : 106]);
    return Step::Menu;
  }
  toolkit.CloseWindowSlot(ui::kChoiceSlot, true);
  messages_.ShowMessage(selling ? SellPrompt(texts[104], state.party.gold, currency)
                                : BuyPrompt(texts[103], state.party.gold, currency),
                        0.1, false);
  // Reset so that the menu's choice is not taken for a row of the list; if nothing is picked, -1
  // leads back to the menu.
  toolkit.Selection = -1;
  if (!toolkit.SlotWindow(ui::kShopListSlot)) {
    ui::ListStyle style;
    style.rows = ui::kRowsPerPage;
    style.columns = 1;
    style.mode = ui::kRowsSelectable;
    style.format = ui::kWrapLeft;
    if (ui::ToolkitWindow* w =
            toolkit.OpenWindow(ui::kShopListSlot, kShopListRect, &style, count)) {
      open_ = true;
      FillShopPage(0, count, selling);
      ui::Toolkit::SetFieldText(w, "(", ui::kPageOpenField);
      ui::Toolkit::SetFieldText(w, ui::PageNumberText(0), ui::kPageNumberField);
      ui::Toolkit::SetFieldText(w, "/" + std::to_string((count - 1) / ui::kRowsPerPage + 1) + " )",
                                ui::kPageCountField);
    }
  }
  {
    // Registers this shop as the list's client for the length of this block only, so page requests
    // reach OnListPage during the wait.
    const ui::ListWait waiting(toolkit, *this);
    toolkit.WaitForInput(0);
  }
  open_ = false;
  toolkit.CloseWindowSlot(ui::kShopListSlot, true);
  const int chosen = toolkit.Selection;
  if (chosen == -1) return Step::Menu;
  // Any other value outside the list ends the whole shop, unlike -1.
  if (chosen < 0 || chosen >= count) return Step::Leave;

  const int item = list_[static_cast<size_t>(chosen)];
  const data::ItemRecord& record = world_.data.databases.Item(item);
  int16_t& carried = state.party.items[static_cast<size_t>(item)];
  const int cap = game::ItemCountLimit(world_.data.project.itemCap);
  if (!selling) {
    // A full stock is reported before a lack of gold, so a player with both problems hears only of
    // the first.
    if (carried >= cap) {
      messages_.ShowMessage(texts[107], 1.0, false);
    } else if (record.price > state.party.gold) {
      messages_.ShowMessage(texts[108], 1.0, false);
    } else {
      ++carried;
      // A negative price in the data must not take the gold out of its range.
      state.party.gold = std::clamp(state.party.gold - record.price, 0, kMaxGold);
      ++deals;
    }
  } else {
    // A price below 2 would pay nothing, since 1 / 2 is 0 in whole numbers; a price of 2 pays 1.
    if (record.kind == kUnsellableKind || record.price < 2) {
      messages_.ShowMessage(texts[110], 1.0, false);
    } else {
      --carried;
      state.party.gold = std::min(state.party.gold + record.price / 2, kMaxGold);
      ++deals;
    }
  }
  return Step::Menu;
}

void Shop::RunShop(const EventCommand& command, std::string_view goods, std::string_view lines) {
  game::GameState& state = world_.state;
  ui::Toolkit& toolkit = world_.toolkit;
  const data::SystemText& texts = world_.data.texts;
  const bool buyOnly = command.c == 1;
  int deals = 0;
  while (!messages_.Stopping()) {
    if (deals >= 1) {
      messages_.ShowMessage(texts[105], 0.1, false);
    } else {
      messages_.ShowMessage(messages_.ExpandOrKeep(TextLine(lines, 0)), 0.1, false);
    }
    std::string menu;
    int widest = kMinMenuWidth;
    // These are indices into the system texts, in row order: buy, sell, leave. A shop that only
    // sells to the player drops the middle one.
    const std::vector<size_t> entries =
        buyOnly ? std::vector<size_t>{100, 102} : std::vector<size_t>{100, 101, 102};
    for (size_t e : entries) {
      if (!menu.empty()) menu += '\n';
      menu += texts[e];
      widest = std::max(widest, CharacterCount(texts[e]));
    }
    const int rows = static_cast<int>(entries.size());
    if (!toolkit.SlotWindow(ui::kChoiceSlot)) {
      toolkit.OpenListWindow(-1, kShopMenuTop, 0, rows, menu, widest, ui::kWrapCentre,
                             ui::kChoiceSlot, 0);
    } else {
      // The menu stayed open under a popup: its last choice is spent.
      toolkit.Selection = -1;
    }
    toolkit.WaitForInput(0);
    const int chosen = toolkit.Selection;
    // The last row is the one that leaves. With two rows, choice 1 ends here, so it can never be
    // mistaken for selling below.
    if (chosen < 0 || chosen >= rows - 1) {
      toolkit.CloseWindowSlot(ui::kChoiceSlot, true);
      break;
    }
    const bool selling = chosen == 1;
    // Rebuilt for every purchase round, because a selling round replaces list_ with the party's
    // items.
    if (!selling) list_ = ShopGoods(goods);
    if (RunDeal(selling, deals) == Step::Leave) break;
  }
  if (deals >= 1) state.pagesDirty = true;
  messages_.ShowMessage(messages_.ExpandOrKeep(TextLine(lines, deals >= 1 ? 1 : 2)), 1.0, false);
  toolkit.CloseAllWindows(true);
}

}  // namespace events
