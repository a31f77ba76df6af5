// Shops and inns as the player meets them: the menus, buying and selling
// with their refusals, the paged goods list, and the night at the inn.
#include <gtest/gtest.h>

#include "tests/events/InterpreterWorld.h"

namespace {

using namespace eventtest;

constexpr int kEvent = 60;

// A closed window gives a text of its own, so a key script that went astray shows as a mismatch
// and not as an empty field or a null dereference. The text comes back in CP932.
std::string FieldOf(ui::Toolkit& toolkit, int slot, int field) {
  ui::ToolkitWindow* w = toolkit.SlotWindow(slot);
  return w ? std::string(w->FieldText(field)) : "<no window>";
}
const char* kShopLines = "いらっしゃい\nまいど\nまたどうぞ";

class Shops : public EventTest {
 protected:
  void SetUp() override {
    EventTest::SetUp();
    // The price follows from the number: item 5 costs 15 and item 31 costs 41, so buying the wrong
    // row shows in the gold.
    for (int n = 0; n < 100; ++n) {
      data::ItemRecord& item = w_.databases.items[static_cast<size_t>(n)];
      item.name.Set("item" + std::to_string(n));
      item.price = static_cast<int16_t>(10 + n);
    }
    Start();
  }
  // A shop offering these items (kind 0 buys and sells, 1 only buys).
  void WriteShop(const std::vector<int>& offered, int kind = 0) {
    // Position n of the goods text stands for item n, and a capital X offers it. The numbers must
    // lie in 0 to 99, as they index the string unchecked. The 1 and 2 in the command pick the
    // goods and the shop's lines from the texts.
    std::string goods(100, '-');
    for (int n : offered) goods[static_cast<size_t>(n)] = 'X';
    WriteEvent(kEvent, {Cmd(0x1C, 1, 2, kind)}, {{1, goods}, {2, S(kShopLines)}});
  }
  data::ItemRecord& Item(int n) { return w_.databases.items[static_cast<size_t>(n)]; }
  std::string Field(int slot, int field) { return FieldOf(*toolkit_, slot, field); }
  bool Shown(const std::string& utf8) {
    for (const std::string& m : Messages())
      if (m == utf8) return true;
    return false;
  }
};

// Each step of Run names the slot of the window it acts on and the keys for it; a function given
// with a step runs before those keys. In the full menu the entries are buy, sell and leave, and
// the cursor is back at the top each time it opens, so Down, Down, Return leaves.
TEST_F(Shops, BuyingWithExactlyThePriceLeavesNothing) {
  WriteShop({3, 5});
  w_.gold = 15;  // item 5's price
  // Buy, the second item; then leave.
  Run(kEvent, {{ui::kChoiceSlot, {VK_RETURN}},
               {ui::kShopListSlot, {VK_DOWN, VK_RETURN}},
               {ui::kChoiceSlot, {VK_DOWN, VK_DOWN, VK_RETURN}}});
  EXPECT_FALSE(game_->stoppedByLimit);
  EXPECT_EQ(w_.gold, 0);
  EXPECT_EQ(w_.items[5], 1);
  // A deal changes gold and items, which may change the event pages that apply, so it asks for a
  // new selection. A refused deal must not.
  EXPECT_TRUE(w_.state.pagesDirty);
  // The greeting, the prompt with the gold, the greeting after a deal, the
  // farewell after a deal.
  ASSERT_EQ(Messages().size(), 4u);
  EXPECT_EQ(Messages()[0], "いらっしゃい");
  EXPECT_EQ(Messages()[1], "何をお買い上げになりますか？ （所持金: 15ゴールド）");
  EXPECT_EQ(Messages()[2], "ほかにもご用がおありでしょうか");
  EXPECT_EQ(Messages()[3], "まいど");
  EXPECT_EQ(toolkit_->SlotWindow(ui::kChoiceSlot), nullptr);
}

TEST_F(Shops, BuyingRefusals) {
  WriteShop({3});
  w_.gold = 12;  // item 3 costs 13
  Run(kEvent, {{ui::kChoiceSlot, {VK_RETURN}},
               {ui::kShopListSlot, {VK_RETURN}},
               {ui::kChoiceSlot, {VK_RETURN}},
               {ui::kShopListSlot, {VK_ESCAPE}},
               {ui::kChoiceSlot, {VK_DOWN, VK_DOWN, VK_RETURN}}});
  EXPECT_EQ(w_.gold, 12);
  EXPECT_EQ(w_.items[3], 0);
  EXPECT_TRUE(Shown("お金が足りません"));
  // No deal: the greeting again, and the farewell without one.
  EXPECT_EQ(Messages().back(), "またどうぞ");
  EXPECT_FALSE(w_.state.pagesDirty);

  // Carrying the most of an item.
  w_.gold = 100;
  // Twenty is the limit, and the gold is well above the price of 13, so only the count can cause
  // the refusal.
  w_.items[3] = 20;
  Run(kEvent, {{ui::kChoiceSlot, {VK_RETURN}},
               {ui::kShopListSlot, {VK_RETURN}},
               {ui::kChoiceSlot, {VK_DOWN, VK_DOWN, VK_RETURN}}});
  EXPECT_EQ(w_.gold, 100);
  EXPECT_EQ(w_.items[3], 20);
  EXPECT_TRUE(Shown("そのアイテムはもう持てません"));
}

TEST_F(Shops, SellingGivesHalfAndRefusesWhatCannotBeSold) {
  WriteShop({1});
  // Selling pays half, cut to a whole number: 3 gives 1, 1 gives 0 and 500 gives 250. An item that
  // would bring 0 is refused, and item 9 is refused for its kind although the list shows 250.
  Item(7).price = 3;
  Item(8).price = 1;
  Item(9).price = 500;
  Item(9).kind = 5;  // valuable
  // Two of item 7, so that its row stays after one is sold. With a single one, items 8 and 9 would
  // move up and the later Down keys would pick the wrong rows.
  w_.items[7] = 2;
  w_.items[8] = 1;
  w_.items[9] = 1;
  // The sale adds 1 and takes the gold to nine digits; it must not be capped at eight nines.
  w_.gold = 99999999;
  std::vector<std::string> prices;
  // Sell item 7 (price 3: 1 gold), then try item 8 (price 1) and item 9
  // (a valuable), then leave.
  Run(kEvent, {{ui::kChoiceSlot, {VK_DOWN, VK_RETURN}},
               {ui::kShopListSlot,
                {VK_RETURN},
                [&] {
                  for (int f : {11, 12, 13}) prices.push_back(Field(ui::kShopListSlot, f));
                }},
               {ui::kChoiceSlot, {VK_DOWN, VK_RETURN}},
               {ui::kShopListSlot, {VK_DOWN, VK_RETURN}},
               {ui::kChoiceSlot, {VK_DOWN, VK_RETURN}},
               {ui::kShopListSlot, {VK_DOWN, VK_DOWN, VK_RETURN}},
               {ui::kChoiceSlot, {VK_DOWN, VK_DOWN, VK_RETURN}}});
  EXPECT_FALSE(game_->stoppedByLimit);
  EXPECT_EQ(prices, (std::vector<std::string>{"1", "0", "250"}));
  EXPECT_EQ(w_.items[7], 1);
  EXPECT_EQ(w_.items[8], 1);
  EXPECT_EQ(w_.items[9], 1);
  EXPECT_EQ(w_.gold, 100000000);
  EXPECT_TRUE(Shown("そのｱｲﾃﾑを売ることはできません"));
  EXPECT_TRUE(Shown("何をお売りになりますか？ (所持金: 99999999ゴールド)"));
}

// A page has ten rows, with names in fields 1 to 10 and prices in 11 to 20. Items 20 to 29 fill
// the first page, and 30 and 31 go to the second.
TEST_F(Shops, TwelveItemsMakeTwoPages) {
  std::vector<int> offered;
  for (int n = 20; n < 32; ++n) offered.push_back(n);
  WriteShop(offered);
  w_.gold = 1000;
  std::vector<std::string> first, second;
  bool forwardDisabled = false;
  // Yields 13 texts: indexes 0 to 9 are the names, 10 and 11 the prices of the first and last row,
  // 12 the page mark.
  auto capture = [&](std::vector<std::string>& out) {
    for (int f = 1; f <= 10; ++f) out.push_back(Field(ui::kShopListSlot, f));
    out.push_back(Field(ui::kShopListSlot, 11));
    out.push_back(Field(ui::kShopListSlot, 20));
    out.push_back(Field(ui::kShopListSlot, ui::kPageNumberField) +
                  Field(ui::kShopListSlot, ui::kPageCountField));
  };
  // Page forward, look, try forward again, buy the second row of page 2
  // (item 31), leave.
  Run(kEvent, {{ui::kChoiceSlot, {VK_RETURN}},
               {ui::kShopListSlot, {VK_RIGHT}, [&] { capture(first); }},
               {ui::kShopListSlot,
                {VK_RIGHT},
                [&] {
                  capture(second);
                  ui::ToolkitWindow* w = toolkit_->SlotWindow(ui::kShopListSlot);
                  forwardDisabled = w->LastPageReached();
                }},
               {ui::kShopListSlot, {VK_DOWN, VK_RETURN}},
               {ui::kChoiceSlot, {VK_DOWN, VK_DOWN, VK_RETURN}}});
  ASSERT_EQ(first.size(), 13u);
  EXPECT_EQ(first[0], "item20");
  EXPECT_EQ(first[9], "item29");
  EXPECT_EQ(first[10], "30");
  EXPECT_EQ(first[12], "1/2 )");
  ASSERT_EQ(second.size(), 13u);
  EXPECT_EQ(second[0], "item30");
  EXPECT_EQ(second[1], "item31");
  // Names left over from the first page would show here as item22 onwards.
  for (int i = 2; i < 10; ++i) EXPECT_EQ(second[static_cast<size_t>(i)], "") << i;
  EXPECT_EQ(second[10], "40");
  EXPECT_EQ(second[11], "");
  EXPECT_EQ(second[12], "2/2 )");
  // ">>" is disabled on the last page: the second Right did not page on.
  EXPECT_TRUE(forwardDisabled);
  EXPECT_EQ(w_.items[31], 1);
  EXPECT_EQ(w_.gold, 1000 - 41);
}

TEST_F(Shops, PagingWhileSellingKeepsHalfPrices) {
  WriteShop({1});
  // Twelve different items make two pages. The step that presses Left reads the second page, and
  // the one that presses Escape reads the first page after the return; unhalved prices would read
  // 60 and 50.
  for (int n = 40; n < 52; ++n) w_.items[static_cast<size_t>(n)] = 1;
  std::string secondPagePrice, backPrice;
  Run(kEvent,
      {{ui::kChoiceSlot, {VK_DOWN, VK_RETURN}},
       {ui::kShopListSlot, {VK_RIGHT}},
       {ui::kShopListSlot, {VK_LEFT}, [&] { secondPagePrice = Field(ui::kShopListSlot, 11); }},
       {ui::kShopListSlot, {VK_ESCAPE}, [&] { backPrice = Field(ui::kShopListSlot, 11); }},
       {ui::kChoiceSlot, {VK_DOWN, VK_DOWN, VK_RETURN}}});
  EXPECT_EQ(secondPagePrice, "30");  // item 50: 60 / 2
  EXPECT_EQ(backPrice, "25");        // item 40: 50 / 2
}

TEST_F(Shops, BuyOnlyShopsHaveTwoEntriesAndEmptyShopsSaySo) {
  // Kind 1 drops the selling entry, so leaving moves up to second place and Down, Return ends the
  // visit.
  WriteShop({2}, 1);
  int entries = 0;
  std::string second;
  Run(kEvent, {{ui::kChoiceSlot, {VK_DOWN, VK_RETURN}, [&] {
                  ui::ToolkitWindow* w = toolkit_->SlotWindow(ui::kChoiceSlot);
                  entries = w->EntryCount();
                  second = platform::Cp932ToUtf8(w->FieldText(2));
                }}});
  EXPECT_FALSE(game_->stoppedByLimit);
  EXPECT_EQ(entries, 2);
  EXPECT_EQ(second, "やめる");
  EXPECT_EQ(Messages().back(), "またどうぞ");

  // Nothing offered, nothing to sell: a popup each, and the menu again.
  WriteShop({});
  std::vector<std::string> popups;
  // The popup steps send no keys and only read the text. The first popup answers buying, the
  // second selling, so their order in the list matters.
  auto popup = [&] { popups.push_back(platform::Cp932ToUtf8(Field(ui::kPopupSlot, 1))); };
  Run(kEvent, {{ui::kChoiceSlot, {VK_RETURN}},
               {ui::kPopupSlot, {}, popup},
               {ui::kChoiceSlot, {VK_DOWN, VK_RETURN}},
               {ui::kPopupSlot, {}, popup},
               {ui::kChoiceSlot, {VK_ESCAPE}}});
  EXPECT_FALSE(game_->stoppedByLimit);
  EXPECT_EQ(popups,
            (std::vector<std::string>{"売るアイテムはありません", "アイテムを持っていません"}));
}

class Inns : public EventTest {
 protected:
  void SetUp() override {
    EventTest::SetUp();
    Start();
  }
  void WriteInn(int price, int flags) {
    WriteEvent(kEvent, {Cmd(0x1B, 1, price, flags)}, {{1, S("やどや\nおはよう\nまたね")}});
  }
};

TEST_F(Inns, ANightRestoresWhatItsFlagsSay) {
  // Three members are hurt but two are in the party, so the third shows that the night stops at
  // partySize.
  w_.partySize = 2;
  for (int i = 0; i < 3; ++i) {
    auto& m = w_.members[static_cast<size_t>(i)];
    m.hp = 1;
    m.mp = 2;
    m.status = 0xFFFF;
  }
  // With these flags the night clears status bits 0, 1, 5 and 8 to 15, together 0xFF23, so 0xFFFF
  // becomes 0x00DC. Gold equal to the price is enough to stay.
  WriteInn(10, 0x6003);
  w_.gold = 10;
  std::vector<std::string> choices;
  Run(kEvent,
      {{ui::kChoiceSlot, {VK_RETURN}, [&] {
          for (int f : {1, 2})
            choices.push_back(platform::Cp932ToUtf8(FieldOf(*toolkit_, ui::kChoiceSlot, f)));
        }}});
  EXPECT_FALSE(game_->stoppedByLimit);
  EXPECT_EQ(choices, (std::vector<std::string>{" 泊まる ", " 泊まらない "}));
  EXPECT_EQ(w_.gold, 0);
  for (int i = 0; i < 2; ++i) {
    const auto& m = w_.members[static_cast<size_t>(i)];
    EXPECT_EQ(m.hp, m.maxHp);
    EXPECT_EQ(m.mp, m.maxMp);
    EXPECT_EQ(m.status, 0x00DC);  // poison, paralysis, bit 5 and bits 8..15 cured
  }
  EXPECT_EQ(w_.members[2].hp, 1);  // not in the party
  EXPECT_EQ(interpreter_->Requests(), (std::vector<std::string>{"fade 7"}));
  EXPECT_EQ(Messages(), (std::vector<std::string>{"やどや（一泊10ゴールド）", "おはよう"}));
  EXPECT_EQ(w_.state.screenState, game::ScreenState::FieldShown);
}

TEST_F(Inns, RefusalsAndAFreeNight) {
  struct Case {
    const char* what;
    int price, gold;
    std::vector<int> keys;
    int goldAfter;
    const char* reply;
  } cases[] = {
      {"too little gold", 10, 9, {VK_RETURN}, 9, "気の毒だけどお金が足りないようだね。"},
      {"not staying", 10, 50, {VK_DOWN, VK_RETURN}, 50, "またね"},
      {"cancelled", 10, 50, {VK_ESCAPE}, 50, "またね"},
      {"price 0 always stays", 0, 0, {VK_RETURN}, 0, "おはよう"},
  };
  for (const Case& c : cases) {
    w_.gold = c.gold;
    // Flag 0x4000 alone restores hp, so starting from 1 a full value tells that the night took
    // place.
    w_.members[0].hp = 1;
    WriteInn(c.price, 0x4000);
    // Messages pile up over the runs; without this an earlier case's reply could pass for this
    // one's.
    interpreter_->Messages().shown.clear();
    Run(kEvent, {{ui::kChoiceSlot, c.keys}});
    EXPECT_FALSE(game_->stoppedByLimit) << c.what;
    EXPECT_EQ(w_.gold, c.goldAfter) << c.what;
    ASSERT_FALSE(Messages().empty()) << c.what;
    EXPECT_EQ(Messages().back(), c.reply) << c.what;
    // Holds in both directions: full hp with the morning line, and hp short of full with each
    // other reply.
    EXPECT_EQ(w_.members[0].hp == w_.members[0].maxHp, std::string(c.reply) == "おはよう")
        << c.what;
  }
}

}  // namespace
