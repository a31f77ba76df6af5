// The shop command: buying from a fixed assortment, selling carried items for
// half their price, with its menu, the paged goods list and the shop's lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/events/EventCommand.h"
#include "game/events/EventWorld.h"
#include "game/ui/Toolkit.h"

namespace events {

class MessageWindow;

// Line n (from 0) of a text of lines ended by newlines; empty when missing.
std::string TextLine(std::string_view text, int n);

// The item numbers a goods text offers: an "X" at position n offers item n.
std::vector<int> ShopGoods(std::string_view goods);

// While its goods list waits for a choice, the shop is what fills the list's
// other pages.
class Shop final : public ui::ListClient {
 public:
  Shop(EventWorld& world, MessageWindow& messages) : world_(world), messages_(messages) {}

  // Command 0x1C with its goods text (a) and its three lines (b).
  void RunShop(const EventCommand& command, std::string_view goods, std::string_view lines);
  // Fills the shop list's rows of a page; count -1 takes the count of the
  // last call.
  void FillShopPage(int page, int count, bool selling);
  // WM_USER + 15 / + 16 from the shop list: true when taken.
  bool OnListPage(int slot, int page) override;

  bool Open() const { return open_; }
  int Page() const { return page_; }
  const std::vector<int>& List() const { return list_; }

 private:
  enum class Step { Menu, Leave };
  Step RunDeal(bool selling, int& deals);

  EventWorld& world_;
  MessageWindow& messages_;
  std::vector<int> list_;
  int count_ = 0;
  int page_ = 0;
  bool selling_ = false;
  bool open_ = false;
};

}  // namespace events
