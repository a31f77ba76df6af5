// The toolkit's windows on the headless display: keys, mouse, paging, the
// messages they post and how the game window's side treats them.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "ToolkitFixture.h"
#include "platform/Keys.h"

// A host whose answers the test sets.
struct ScriptedHost : ui::ToolkitHost {
  std::function<bool()> stop, movie;
  bool StopRequested() const override { return stop && stop(); }
  bool MovieWindowOpen() const override { return movie && movie(); }
};

// What waits for the lists: records what reaches it.
struct RecordingClient : ui::ListClient {
  std::vector<std::pair<int, int>> got;  // (slot, value), value -1 for a cancel
  void OnListSelect(int slot, int value) override { got.push_back({slot, value}); }
  void OnListCancel(int slot) override { got.push_back({slot, -1}); }
  bool OnListPage(int slot, int page) override {
    got.push_back({slot, 100 + page});
    return true;
  }
};

namespace {

using platform::Rect;
using uitest::ToolkitTest;
using namespace platform;

constexpr char kFourChoices[] = "one\ntwo\nthree\nfour";

class ListWindowTest : public ToolkitTest {
 protected:
  ui::ToolkitWindow* OpenChoices(const char* text = kFourChoices, int rows = 4,
                                 uint32_t disabled = 0) {
    toolkit_->OpenListWindow(-1, 100, 140, rows, text, 0, ui::kWrapCentre, ui::kChoiceSlot,
                             disabled);
    Pump();
    return toolkit_->SlotWindow(ui::kChoiceSlot);
  }

  // A paged shop-style list with count entries.
  ui::ToolkitWindow* OpenPaged(int count) {
    ui::ListStyle style;
    style.rows = 10;
    style.format = ui::kWrapLeft;
    ui::ToolkitWindow* w =
        toolkit_->OpenWindow(ui::kShopListSlot, Rect::FromSize(200, 102, 240, 210), &style, count);
    if (w) {
      w->SetFieldText(ui::kPageOpenField, "(");
      w->SetFieldText(ui::kPageNumberField, "1");
      w->SetFieldText(ui::kPageCountField, "/" + std::to_string((count - 1) / 10 + 1) + " )");
      for (int r = 0; r < 10; ++r) w->SetFieldText(r + 1, "item");
    }
    Pump();
    return w;
  }
};

TEST_F(ListWindowTest, UpAndDownWrapAroundAFourRowChoice) {
  ui::ToolkitWindow* w = OpenChoices();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->CursorRow(), 0);
  w->HandleKey(VK_UP);
  EXPECT_EQ(w->CursorRow(), 3);
  w->HandleKey(VK_DOWN);
  EXPECT_EQ(w->CursorRow(), 0);
  w->HandleKey(VK_NUMPAD2);
  w->HandleKey(VK_NUMPAD2);
  EXPECT_EQ(w->CursorRow(), 2);
  w->HandleKey(VK_NUMPAD8);
  EXPECT_EQ(w->CursorRow(), 1);
  // Left and Right mean nothing to a list without pages.
  w->HandleKey(VK_RIGHT);
  EXPECT_EQ(w->Page(), 0);
  EXPECT_TRUE(game_->received.empty());
}

TEST_F(ListWindowTest, KeyboardAndMouseChoicesDifferBy1000ButGiveTheSameSelection) {
  ui::ToolkitWindow* w = OpenChoices();
  ASSERT_NE(w, nullptr);
  w->HandleKey(VK_DOWN);
  w->HandleKey(VK_DOWN);
  w->HandleKey(VK_RETURN);
  EXPECT_TRUE(w->Locked());
  Pump();
  auto selects = game_->Take(ui::WM_TOOLKIT_SELECT);
  ASSERT_EQ(selects.size(), 1u);
  EXPECT_EQ(selects[0].wparam, uintptr_t(ui::kChoiceSlot));
  EXPECT_EQ(selects[0].lparam, 1002);
  EXPECT_EQ(toolkit_->Selection, 2);
  EXPECT_TRUE(toolkit_->ConfirmFlag);
  EXPECT_EQ(toolkit_->LastMouseSelection, (Point{-1, -1}));

  // Locked: the cursor stays until the window is activated again.
  w->HandleKey(VK_UP);
  EXPECT_EQ(w->CursorRow(), 2);
  game_->received.clear();
  toolkit_->Selection = -1;
  SendMessage(w, ui::WM_TOOLKIT_ACTIVATE);
  EXPECT_FALSE(w->Locked());

  const Point p = RowPoint(*w, 2);
  Click(p);
  selects = game_->Take(ui::WM_TOOLKIT_SELECT);
  ASSERT_EQ(selects.size(), 1u);
  EXPECT_EQ(selects[0].lparam, 2);
  EXPECT_EQ(toolkit_->Selection, 2);
  EXPECT_EQ(toolkit_->LastMouseSelection, p);
}

TEST_F(ListWindowTest, MouseMovesTheCursorOnlyOverRows) {
  ui::ToolkitWindow* w = OpenChoices();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->Painted());
  Point p = RowPoint(*w, 3);
  detail::InputMouseMove(p.x, p.y);
  Pump();
  EXPECT_EQ(w->CursorRow(), 3);
  // Below the last row (inside the frame) nothing moves.
  p = w->ClientToDisplay({20, 4 * w->RowHeight() + 1});
  detail::InputMouseMove(p.x, p.y);
  Pump();
  EXPECT_EQ(w->CursorRow(), 3);
}

TEST_F(ListWindowTest, DisabledEntriesAndWindowsWithoutAListSendOtherValues) {
  ui::ToolkitWindow* w = OpenChoices(kFourChoices, 4, 0b0010);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->FieldDisabled(2));
  w->HandleKey(VK_DOWN);
  w->HandleKey(VK_SPACE);
  EXPECT_FALSE(w->Locked());
  Pump();
  EXPECT_TRUE(game_->Take(ui::WM_TOOLKIT_SELECT).empty());
  Click(RowPoint(*w, 1));
  EXPECT_TRUE(game_->Take(ui::WM_TOOLKIT_SELECT).empty());

  // The message window answers Enter and clicks with 0, Esc with a cancel.
  toolkit_->CloseWindowSlot(ui::kChoiceSlot, true);
  ui::ToolkitWindow* message =
      toolkit_->OpenWindow(ui::kMessageSlot, Rect::FromSize(92, 360, 456, 92));
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->GetCursorShape(), Cursor::Cursor7);
  message->HandleKey(VK_RETURN);
  message->HandleKey(VK_ESCAPE);
  message->HandleKey(VK_UP);
  Pump();
  ASSERT_EQ(game_->received.size(), 2u);
  EXPECT_EQ(game_->received[0].id, ui::WM_TOOLKIT_SELECT);
  EXPECT_EQ(game_->received[0].lparam, 0);
  EXPECT_EQ(game_->received[1].id, ui::WM_TOOLKIT_CANCEL);
  EXPECT_EQ(game_->received[1].wparam, uintptr_t(ui::kMessageSlot));
}

TEST_F(ListWindowTest, KeysWaitForTheActivationThatComesWithThem) {
  ui::ToolkitWindow* w = OpenChoices();
  ASSERT_NE(w, nullptr);
  SendMessage(w, ui::WM_TOOLKIT_DEACTIVATE);
  EXPECT_TRUE(w->Inactive());
  EXPECT_FALSE(w->IsEnabled());
  toolkit_->TopSlot = ui::kChoiceSlot;
  EXPECT_TRUE(toolkit_->ForwardKey(VK_DOWN));
  EXPECT_EQ(w->CursorRow(), 0);  // ignored: still inactive
  Pump();                        // the activation arrives
  EXPECT_FALSE(w->Inactive());
  EXPECT_TRUE(toolkit_->ForwardKey(VK_DOWN));
  EXPECT_EQ(w->CursorRow(), 1);

  toolkit_->CloseAllWindows(false);
  EXPECT_FALSE(toolkit_->ForwardKey(VK_DOWN));
}

TEST_F(ListWindowTest, PagingPostsPagesAndKeepsTheCounter) {
  ui::ToolkitWindow* w = OpenPaged(23);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->PageBackButton(), nullptr);
  EXPECT_FALSE(w->PageBackButton()->IsEnabled());
  EXPECT_TRUE(w->PageForwardButton()->IsEnabled());

  w->HandleKey(VK_LEFT);  // already on page 0
  w->HandleKey(VK_RIGHT);
  // A click on ">>" pages like Right and gives the keyboard back to the game.
  const Rect button = w->PageForwardButton()->WindowRect();
  Click(w->ClientToDisplay({button.left + 5, button.top + 5}));
  EXPECT_TRUE(game_->HasFocus());
  Pump();
  EXPECT_EQ(w->Page(), 2);
  EXPECT_EQ(w->FieldText(ui::kPageNumberField), "3");
  EXPECT_EQ(w->FieldText(ui::kPageCountField), "/3 )");
  EXPECT_TRUE(w->PageBackButton()->IsEnabled());
  auto forward = game_->Take(ui::WM_TOOLKIT_PAGE_FORWARD);
  ASSERT_EQ(forward.size(), 2u);
  EXPECT_EQ(forward[0].wparam, uintptr_t(ui::kShopListSlot));
  EXPECT_EQ(forward[0].lparam, 1);
  EXPECT_EQ(forward[1].lparam, 2);
  EXPECT_TRUE(game_->Take(ui::WM_TOOLKIT_PAGE_BACK).empty());

  // The owner says this is the last page: ">>" goes grey and Right does nothing.
  SendMessage(w, ui::WM_TOOLKIT_LAST_PAGE);
  EXPECT_FALSE(w->PageForwardButton()->IsEnabled());
  w->HandleKey(VK_RIGHT);
  EXPECT_EQ(w->Page(), 2);

  // The "<<" button pages back like Left and clears the last-page mark.
  SendMessage(w, WM_COMMAND, ui::kPageBackCommand);
  EXPECT_EQ(w->Page(), 1);
  EXPECT_FALSE(w->LastPageReached());
  EXPECT_TRUE(w->PageForwardButton()->IsEnabled());
  w->HandleKey(VK_NUMPAD4);
  EXPECT_EQ(w->Page(), 0);
  EXPECT_FALSE(w->PageBackButton()->IsEnabled());
  Pump();
  auto back = game_->Take(ui::WM_TOOLKIT_PAGE_BACK);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].lparam, 0);
}

TEST_F(ListWindowTest, PagesStopAtTheTenth) {
  ui::ToolkitWindow* w = OpenPaged(200);
  ASSERT_NE(w, nullptr);
  for (int i = 0; i < 12; ++i) w->HandleKey(VK_RIGHT);
  EXPECT_EQ(w->Page(), ui::kLastPage);
  EXPECT_FALSE(w->PageForwardButton()->IsEnabled());
  Pump();
  EXPECT_EQ(game_->Take(ui::WM_TOOLKIT_PAGE_FORWARD).size(), 9u);
}

TEST_F(ListWindowTest, LastPageRowsBeyondTheEntriesHoldTheCursorButChooseNothing) {
  ui::ToolkitWindow* w = OpenPaged(23);
  ASSERT_NE(w, nullptr);
  w->HandleKey(VK_RIGHT);
  w->HandleKey(VK_RIGHT);
  for (int r = 0; r < 5; ++r) w->HandleKey(VK_DOWN);
  EXPECT_EQ(w->CursorRow(), 5);
  w->HandleKey(VK_RETURN);
  Click(RowPoint(*w, 5));
  EXPECT_FALSE(w->Locked());
  EXPECT_TRUE(game_->Take(ui::WM_TOOLKIT_SELECT).empty());

  // Row 2 of page 2 is entry 22, the last one.
  for (int r = 0; r < 3; ++r) w->HandleKey(VK_UP);
  w->HandleKey(VK_RETURN);
  Pump();
  auto selects = game_->Take(ui::WM_TOOLKIT_SELECT);
  ASSERT_EQ(selects.size(), 1u);
  EXPECT_EQ(selects[0].lparam, 22 + 1000);
  EXPECT_EQ(toolkit_->Selection, 22);
}

TEST_F(ListWindowTest, ClicksOnThePageButtonRowNeverChoose) {
  ui::ToolkitWindow* w = OpenPaged(10);
  ASSERT_NE(w, nullptr);
  // The cursor rests on row 0 (entry 0, selectable); a click left of the
  // buttons at y 185 reaches the window but is refused.
  const Point p = w->ClientToDisplay({5, 185});
  detail::InputMouseButton(0, true, p.x, p.y);
  detail::InputMouseButton(0, false, p.x, p.y);
  Pump();
  EXPECT_TRUE(game_->Take(ui::WM_TOOLKIT_SELECT).empty());
  EXPECT_FALSE(w->Locked());
}

TEST_F(ListWindowTest, RightButtonCancelsTheTopWindow) {
  ui::ToolkitWindow* w = OpenChoices();
  ASSERT_NE(w, nullptr);
  toolkit_->TopSlot = 5;  // whatever is on top, not the window clicked
  const Point p = RowPoint(*w, 1);
  detail::InputMouseButton(1, true, p.x, p.y);
  detail::InputMouseButton(1, false, p.x, p.y);
  Pump();
  auto cancels = game_->Take(ui::WM_TOOLKIT_CANCEL);
  ASSERT_EQ(cancels.size(), 1u);
  EXPECT_EQ(cancels[0].wparam, 5u);
}

TEST_F(ListWindowTest, OpenListWindowPlacesSizesAndKeepsAnOccupiedSlot) {
  EXPECT_EQ(toolkit_->OpenListWindow(10, 420, 160, 5, "a\nb\nc\nd\ne", 0, ui::kWrapLeft,
                                     ui::kMemberListSlot, 0),
            -1);
  ui::ToolkitWindow* w = toolkit_->SlotWindow(ui::kMemberListSlot);
  ASSERT_NE(w, nullptr);
  const int height = 5 * toolkit_->LineHeight() + 2 * kDialogFrameHeight;
  EXPECT_EQ(w->WindowRect(), Rect::FromSize(10, 440 - height, 192, height));
  EXPECT_EQ(w->FieldText(5), "e");
  EXPECT_EQ(w->EntryCount(), 5);
  EXPECT_EQ(toolkit_->TopSlot, ui::kMemberListSlot);
  EXPECT_EQ(w->GetCursorShape(), Cursor::Cursor8);
  EXPECT_FALSE(toolkit_->CreatingList);

  toolkit_->OpenListWindow(300, 10, 160, 2, "x\ny", 0, ui::kWrapLeft, ui::kMemberListSlot, 0);
  EXPECT_EQ(toolkit_->SlotWindow(ui::kMemberListSlot), w);
  EXPECT_EQ(w->FieldText(1), "a");

  // Fields the kind does not have store nothing; long texts are cut.
  w->SetFieldText(59, "nothing");
  EXPECT_EQ(w->FieldText(59), "");
  w->SetFieldText(1, std::string(100, 'x'));
  EXPECT_EQ(w->FieldText(1).size(), 39u);
}

// The game window's side: which selections and cancels count.
TEST_F(ListWindowTest, SelectAndCancelRulesOfTheGameWindow) {
  RecordingClient menu;

  struct Case {
    const char* what;
    bool choiceOpen, menu, select;
    int slot, value;
    int selection;  // Selection afterwards (starting from −7)
    bool confirm, dispatch;
  };
  const Case cases[] = {
      {"a message click", false, false, true, 0, 0, 0, true, false},
      {"a message click under a choice", true, false, true, 0, 0, -7, false, false},
      {"the eight-line panel never selects", false, true, true, 10, 1003, -7, false, false},
      {"a keyboard choice in a menu", false, true, true, 6, 1001, 1, true, true},
      {"a mouse choice in a menu", false, true, true, 5, 4, 4, true, true},
      {"a cancel outside menus keeps the selection", false, false, false, 6, 0, -7, true, false},
      {"a cancel in a menu goes on", false, true, false, 6, 0, -7, true, true},
      {"the battle status panel never cancels", false, true, false, 1, 0, -7, false, false},
      {"a message cancel under a choice", true, true, false, 0, 0, -7, false, false},
  };
  for (const Case& c : cases) {
    if (c.choiceOpen)
      toolkit_->OpenListWindow(-1, 100, 140, 2, "a\nb", 0, ui::kWrapCentre, ui::kChoiceSlot, 0);
    else
      toolkit_->CloseWindowSlot(ui::kChoiceSlot, false);
    std::optional<ui::ListWait> waiting;
    if (c.menu) waiting.emplace(*toolkit_, menu);
    menu.got.clear();
    toolkit_->Selection = -7;
    toolkit_->ConfirmFlag = false;
    toolkit_->KeyReleased = true;
    if (c.select)
      toolkit_->OnSelect(c.slot, c.value);
    else
      toolkit_->OnCancel(c.slot);
    EXPECT_EQ(toolkit_->Selection, c.selection) << c.what;
    EXPECT_EQ(toolkit_->ConfirmFlag, c.confirm) << c.what;
    EXPECT_EQ(menu.got.size(), c.dispatch ? 1u : 0u) << c.what;
  }
}

// The list windows' messages as the game window gets them reach the one that
// waits now (a battle started from an event over a shop, say), and the one
// before it again once it is done; with nobody waiting they stop at the
// toolkit.
TEST_F(ListWindowTest, ListMessagesReachWhatWaitsNow) {
  RecordingClient outer, inner;
  auto post = [&](uint32_t msg, int slot, int value) {
    PostMessage(game_.get(), msg, static_cast<uintptr_t>(slot), value);
    Pump();
  };
  post(ui::WM_TOOLKIT_SELECT, ui::kChoiceSlot, 1002);
  EXPECT_EQ(toolkit_->Selection, 2);
  {
    const ui::ListWait first(*toolkit_, outer);
    post(ui::WM_TOOLKIT_PAGE_FORWARD, ui::kShopListSlot, 1);
    {
      const ui::ListWait second(*toolkit_, inner);
      EXPECT_EQ(toolkit_->Waiting(), &inner);
      post(ui::WM_TOOLKIT_SELECT, ui::kBattleCommandSlot, 1003);
      post(ui::WM_TOOLKIT_CANCEL, ui::kMagicListSlot, 0);
      post(ui::WM_TOOLKIT_PAGE_BACK, ui::kMagicListSlot, 0);
    }
    post(ui::WM_TOOLKIT_CANCEL, ui::kItemListSlot, 0);
  }
  post(ui::WM_TOOLKIT_CANCEL, ui::kItemListSlot, 0);
  EXPECT_EQ(toolkit_->Waiting(), nullptr);
  using Got = std::vector<std::pair<int, int>>;
  EXPECT_EQ(outer.got, (Got{{ui::kShopListSlot, 101}, {ui::kItemListSlot, -1}}));
  EXPECT_EQ(
      inner.got,
      (Got{{ui::kBattleCommandSlot, 3}, {ui::kMagicListSlot, -1}, {ui::kMagicListSlot, 100}}));
}

TEST_F(ListWindowTest, PopupAfterAMouseChoiceSitsAtThePointer) {
  ui::ToolkitWindow* anchor = OpenChoices();
  ASSERT_NE(anchor, nullptr);
  const Point p = RowPoint(*anchor, 2);
  Click(p);
  ASSERT_EQ(toolkit_->Selection, 2);
  SendMessage(anchor, ui::WM_TOOLKIT_ACTIVATE);

  Rect popupRect;
  bool anchorInactive = false;
  int topSlot = -1;
  game_->onProbe = [&] {
    if (ui::ToolkitWindow* popup = toolkit_->SlotWindow(ui::kPopupSlot)) {
      popupRect = popup->WindowRect();
      anchorInactive = anchor->Inactive();
      topSlot = toolkit_->TopSlot;
    }
  };
  PostMessage(game_.get(), uitest::kProbeMessage);
  const uint32_t start = Ticks();
  toolkit_->ShowPopup(anchor, "none left");
  EXPECT_GE(Ticks() - start, 1500u);

  const Rect a = anchor->WindowRect();
  EXPECT_EQ(popupRect.left, a.left + 60);
  EXPECT_EQ(popupRect.top, p.y - 10);
  EXPECT_EQ(popupRect.Width(), 9 * toolkit_->CharWidth());
  EXPECT_EQ(popupRect.Height(), toolkit_->LineHeight() + 2 * kDialogFrameHeight + 8);
  EXPECT_TRUE(anchorInactive);
  EXPECT_EQ(topSlot, ui::kPopupSlot);
  // Afterwards the popup is gone and the list takes keys again.
  EXPECT_EQ(toolkit_->SlotWindow(ui::kPopupSlot), nullptr);
  EXPECT_FALSE(anchor->Inactive());
  EXPECT_EQ(toolkit_->TopSlot, ui::kChoiceSlot);

  // After a keyboard choice the popup sits at the anchor's top + 10.
  anchor->HandleKey(VK_RETURN);
  Pump();
  SendMessage(anchor, ui::WM_TOOLKIT_ACTIVATE);
  PostMessage(game_.get(), uitest::kProbeMessage);
  toolkit_->ShowPopup(anchor, "x");
  EXPECT_EQ(popupRect.top, a.top + 10);
}

TEST_F(ListWindowTest, PopupEndsEarlyOnAConfirm) {
  ui::ToolkitWindow* anchor = OpenChoices();
  ASSERT_NE(anchor, nullptr);
  game_->onProbe = [&] {
    if (ui::ToolkitWindow* popup = toolkit_->SlotWindow(ui::kPopupSlot))
      popup->HandleKey(VK_RETURN);
  };
  PostMessage(game_.get(), uitest::kProbeMessage);
  const uint32_t start = Ticks();
  toolkit_->ShowPopup(anchor, "x");
  EXPECT_LT(Ticks() - start, 1500u);
}

TEST_F(ToolkitTest, WaitForInputEndsOnAClickOnTheTimeOrTheStopFlag) {
  // A click anywhere on the game window.
  detail::InputMouseButton(0, true, 300, 200);
  detail::InputMouseButton(0, false, 300, 200);
  uint32_t start = Ticks();
  toolkit_->WaitForInput(0);
  EXPECT_LT(Ticks() - start, 100u);

  start = Ticks();
  toolkit_->WaitForInput(5);
  EXPECT_GE(Ticks() - start, 500u);
  EXPECT_LT(Ticks() - start, 600u);

  bool stop = false;
  ScriptedHost host;
  host.stop = [&] { return stop; };
  toolkit_->SetHost(&host);
  game_->onProbe = [&] { stop = true; };
  PostMessage(game_.get(), uitest::kProbeMessage);
  start = Ticks();
  toolkit_->WaitForInput(0);
  EXPECT_TRUE(stop);
  EXPECT_LT(Ticks() - start, 100u);
}

TEST_F(ToolkitTest, WaitingForAMovie) {
  bool movie = false;
  ScriptedHost host;
  host.movie = [&] { return movie; };
  toolkit_->SetHost(&host);
  // No movie: one pass.
  uint32_t start = Ticks();
  toolkit_->WaitForInput(0, true);
  EXPECT_LT(Ticks() - start, 50u);
  EXPECT_TRUE(game_->Take(WM_USER + 4).empty());

  // A confirm while the movie plays closes it.
  movie = true;
  int probes = 0;
  game_->onProbe = [&] {
    if (++probes < 3) {
      PostMessage(game_.get(), uitest::kProbeMessage);
      return;
    }
    toolkit_->ConfirmFlag = true;
  };
  PostMessage(game_.get(), uitest::kProbeMessage);
  toolkit_->WaitForInput(0, true);
  EXPECT_FALSE(toolkit_->ConfirmFlag);
  Pump();
  auto close = game_->Take(WM_USER + 4);
  ASSERT_EQ(close.size(), 1u);
  EXPECT_EQ(close[0].wparam, 2u);
}

TEST_F(ToolkitTest, FlushInputDropsPressesAndWaitingKeys) {
  // Presses of the arrows, Space and Enter are forgotten; others are kept.
  for (int vk : {VK_SPACE, VK_LEFT, int('A')}) {
    detail::InputKey(vk, true);
    detail::InputKey(vk, false);
  }
  Pump();
  toolkit_->FlushInput(false);
  EXPECT_EQ(GetAsyncKeyState(VK_SPACE) & 1, 0);
  EXPECT_EQ(GetAsyncKeyState(VK_LEFT) & 1, 0);
  EXPECT_EQ(GetAsyncKeyState('A') & 1, 1);

  toolkit_->KeyReleased = true;
  PostMessage(game_.get(), WM_KEYDOWN, VK_RETURN);
  PostMessage(game_.get(), WM_KEYUP, VK_RETURN);
  PostMessage(game_.get(), uitest::kProbeMessage);
  bool probed = false;
  game_->onProbe = [&] { probed = true; };
  toolkit_->FlushInput(true);
  Message m;
  EXPECT_FALSE(PeekMessage(m, nullptr, WM_KEYFIRST, WM_KEYLAST, false));
  Pump();
  EXPECT_TRUE(probed);  // other messages stay

  // Waiting for the release: the key-up lets the flush go on.
  toolkit_->KeyReleased = false;
  detail::InputKey(VK_RETURN, true);
  detail::InputKey(VK_RETURN, false);
  toolkit_->FlushInput(true);
  EXPECT_TRUE(toolkit_->KeyReleased);
}

TEST_F(ToolkitTest, TranslucentWindowsShowADarkenedPictureAndAWhiteText) {
  // A picture of palette index 10 = (200, 100, 50).
  Display& display = GetDisplay();
  PaletteEntry entries[2] = {{200, 100, 50, 0}, {100, 50, 25, 0}};
  display.SetPalette(10, 1, &entries[0]);
  display.SetPalette(11, 1, &entries[1]);
  display.Primary().Fill(display.Primary().Bounds(), 10);

  toolkit_->TranslucentWindows = true;
  ui::ToolkitWindow* w =
      toolkit_->OpenWindow(ui::kItemListSlot, Rect::FromSize(100, 100, 240, 210));
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->Translucent());
  EXPECT_EQ(w->TextColor(), (Rgb{255, 255, 255}));
  Pump();
  // Halved, (200, 100, 50) is nearest to entry 11.
  const CanvasPixel corner = w->GetCanvas().At(w->GetCanvas().Width() - 1, 0);
  EXPECT_TRUE(IsIndexPixel(corner));
  EXPECT_EQ(corner & 0xFF, 11u);

  toolkit_->SetTranslucent(w, false);
  Pump();
  EXPECT_EQ(w->GetCanvas().At(w->GetCanvas().Width() - 1, 0),
            RgbPixel(GetSysColor(SysColor::Menu)));
}

// A choice list over the message window, a menu over a menu: the backdrop
// is what shows under the new window, the windows below included.
TEST_F(ToolkitTest, TranslucentBackdropShowsTheWindowsBelow) {
  Display& display = GetDisplay();
  // A picture of index 10; index 11 is white, 12 a darkened white, 13 a
  // dark grey that no halved colour of the picture comes near.
  PaletteEntry entries[4] = {
      {200, 100, 50, 0}, {255, 255, 255, 0}, {127, 127, 127, 0}, {20, 20, 20, 0}};
  display.SetPalette(10, 4, entries);
  display.Primary().Fill(display.Primary().Bounds(), 10);

  // An opaque window below, painted white.
  toolkit_->TranslucentWindows = false;
  ui::ToolkitWindow* below =
      toolkit_->OpenWindow(ui::kMessageSlot, Rect::FromSize(0, 300, 640, 180));
  ASSERT_NE(below, nullptr);
  Pump();
  below->GetCanvas().FillRgb(below->GetCanvas().Bounds(), {255, 255, 255});
  below->CanvasChanged();

  toolkit_->TranslucentWindows = true;
  ui::ToolkitWindow* above =
      toolkit_->OpenWindow(ui::kItemListSlot, Rect::FromSize(100, 200, 240, 210));
  ASSERT_NE(above, nullptr);
  Pump();
  const Canvas& c = above->GetCanvas();
  const Point topLeft = above->ClientToDisplay({0, 0});
  // Client pixels over the picture: the halved picture colour.
  const CanvasPixel overPicture = c.At(20, 20);
  ASSERT_TRUE(IsIndexPixel(overPicture));
  // Client pixels over the white window: halved white, entry 12.
  const int yBelow = 300 + 40 - topLeft.y;
  ASSERT_LT(yBelow, c.Height());
  const CanvasPixel overWindow = c.At(20, yBelow);
  ASSERT_TRUE(IsIndexPixel(overWindow));
  EXPECT_EQ(overWindow & 0xFF, 12u) << "the white window below shows through, darkened";
  EXPECT_NE(overWindow, overPicture);
  // The frame of the window below shows too, where it lies under the client.
  const int frameY = 300 - topLeft.y;
  const CanvasPixel overFrame = c.At(20, frameY);
  EXPECT_TRUE(IsIndexPixel(overFrame));
  EXPECT_NE(overFrame, overPicture);
  toolkit_->CloseWindowSlot(ui::kItemListSlot, true);
  toolkit_->CloseWindowSlot(ui::kMessageSlot, true);
}

TEST_F(ToolkitTest, TheCursorInvertsOrBlackensItsCell) {
  for (bool translucent : {false, true}) {
    toolkit_->TranslucentWindows = translucent;
    toolkit_->OpenListWindow(50, 50, 160, 3, "", 0, ui::kWrapLeft, ui::kChoiceSlot, 0);
    ui::ToolkitWindow* w = toolkit_->SlotWindow(ui::kChoiceSlot);
    ASSERT_NE(w, nullptr);
    w->HandleKey(VK_DOWN);
    Pump();
    const Canvas& c = w->GetCanvas();
    const int x = c.Width() - 2;
    const int onCursor = w->RowHeight() + w->RowHeight() / 2;
    const int offCursor = w->RowHeight() / 2;
    const Rgb menu = GetSysColor(SysColor::Menu);
    if (!translucent) {
      EXPECT_EQ(c.At(x, onCursor),
                RgbPixel({uint8_t(~menu.r), uint8_t(~menu.g), uint8_t(~menu.b)}));
      EXPECT_EQ(c.At(x, offCursor), RgbPixel(menu));
    } else {
      EXPECT_EQ(c.At(x, onCursor), RgbPixel({0, 0, 0}));
      EXPECT_TRUE(IsIndexPixel(c.At(x, offCursor)));
    }
    toolkit_->CloseWindowSlot(ui::kChoiceSlot, true);
  }
}

}  // namespace
