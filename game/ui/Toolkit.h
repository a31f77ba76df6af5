// What the game window keeps for its framed windows: the thirteen slots, the
// window font and its measures, the selection and confirm state, and the
// operations that open, fill, close and wait on windows. The game window owns
// one Toolkit and hands it the list windows' messages (HandleListMessage).
#pragma once

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "game/ui/Layout.h"
#include "game/ui/ToolkitWindow.h"
#include "platform/Text.h"
#include "platform/Window.h"

namespace ui {

// "ＭＳ Ｐゴシック", the face the windows ask for.
inline constexpr char kWindowFontFace[] =
    "\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e";

// Character height of the window font in pixels.
constexpr int kWindowFontPixels = 16;

// What the toolkit asks of the game that owns it.
class ToolkitHost {
 public:
  virtual ~ToolkitHost() = default;
  // The game's stop flag (quit request 1): every wait ends.
  virtual bool StopRequested() const { return false; }
  // A battle runs (Shift then cuts message waits short).
  virtual bool BattleActive() const { return false; }
  virtual bool MovieWindowOpen() const { return false; }
  // CloseAllWindows(reset): drop the menu request and the mouse walking.
  virtual void ResetFieldInput() {}
};

// What waits for the list windows while it runs: a battle, the party menu,
// a shop's goods list. The toolkit hands the choices, cancels and page turns
// of the list windows to the one that waits now, and to nobody else.
class ListClient {
 public:
  virtual ~ListClient() = default;
  // value: the entry index (a keyboard choice has had its 1000 taken off).
  virtual void OnListSelect(int /*slot*/, int /*value*/) {}
  virtual void OnListCancel(int /*slot*/) {}
  // A paged list turned to another page; true when its rows were the
  // client's to fill.
  virtual bool OnListPage(int /*slot*/, int /*page*/) { return false; }
};

class Toolkit;

// While it lives, the client is the one that waits; the one before it waits
// again afterwards.
class ListWait {
 public:
  ListWait(Toolkit& toolkit, ListClient& client);
  ~ListWait();
  ListWait(const ListWait&) = delete;
  ListWait& operator=(const ListWait&) = delete;

 private:
  Toolkit& toolkit_;
  ListClient* previous_;
};

class Toolkit {
 public:
  // gameWindow is the parent of every window and receives their messages.
  explicit Toolkit(platform::Window& gameWindow);
  ~Toolkit();
  Toolkit(const Toolkit&) = delete;
  Toolkit& operator=(const Toolkit&) = delete;

  platform::Window& GameWindow() const { return gameWindow_; }

  // ---- state the game reads and writes directly ----------------------------
  int Selection = -1;  // −1 while nothing is chosen
  bool ConfirmFlag = false;
  bool KeyReleased = true;
  int TopSlot = 0;  // the slot whose window receives keys
  bool TranslucentWindows = false;
  platform::Rgb WindowTextColor{0, 0, 0};
  // Display position of the pointer at the last mouse selection; (−1, −1)
  // after a keyboard selection.
  platform::Point LastMouseSelection{-1, -1};
  bool CreatingList = false;  // on while OpenListWindow runs

  // The owner answers what the toolkit asks of the game (none: a toolkit of
  // its own, as in tests).
  void SetHost(ToolkitHost* host) { host_ = host ? host : &NullHost(); }

  // ---- font ------------------------------------------------------------------
  const std::shared_ptr<platform::Font>& Font();
  int LineHeight();  // font height + 2
  int CharWidth();   // widest character of the font

  // ---- windows ---------------------------------------------------------------
  ToolkitWindow* SlotWindow(int slot) const;
  // The window in TopSlot, if any.
  ToolkitWindow* ActiveWindow() const { return SlotWindow(TopSlot); }

  // Creates a window in an empty slot (rect in game-window client coordinates);
  // an occupied slot keeps its window, which is returned. nullptr for a bad
  // slot or when the window cannot be created.
  ToolkitWindow* OpenWindow(int slot, const platform::Rect& rect, const ListStyle* style = nullptr,
                            int entryCount = -1);
  // Opens a one-column list; returns Selection at the moment of return.
  int OpenListWindow(int x, int y, int width, int rows, std::string_view entryText, int widest,
                     uint32_t format, int slot, uint32_t disabledMask);
  void CloseWindowSlot(int slot, bool repaint);
  void CloseAllWindows(bool reset);
  static void SetFieldText(ToolkitWindow* window, std::string_view text, int field);
  static void SetTranslucent(ToolkitWindow* window, bool on);
  // A one-line note beside a window for 1.5 seconds.
  void ShowPopup(ToolkitWindow* anchor, std::string_view text);

  // ---- input -----------------------------------------------------------------
  // Pumps messages until a confirm, the time (in tenths of a second; 0 = no
  // limit) or the stop flag; with untilMovieEnds and no time, until the movie
  // window has gone.
  void WaitForInput(int tenths, bool untilMovieEnds = false);
  void FlushInput(bool waitRelease);
  // The key forwarding of the game window: activate the top window, then hand
  // it the key. False when no window stands in TopSlot.
  bool ForwardKey(int vk);

  // ---- the game window's side of the window messages ------------------------
  // The list windows' WM_USER + 1, + 2, + 15 and + 16 as the game window
  // receives them: the toolkit's own part, then what waits. False for any
  // other message.
  bool HandleListMessage(uint32_t msg, uintptr_t wparam, intptr_t lparam);
  static bool IsListMessage(uint32_t msg) {
    return msg == WM_TOOLKIT_SELECT || msg == WM_TOOLKIT_CANCEL || msg == WM_TOOLKIT_PAGE_BACK ||
           msg == WM_TOOLKIT_PAGE_FORWARD;
  }
  void OnSelect(int slot, int value);  // WM_USER + 1
  void OnCancel(int slot);             // WM_USER + 2
  // The client that waits for the list windows now, if any.
  ListClient* Waiting() const { return waiting_; }

  // Pumps every waiting message; false once the program is quitting.
  bool PumpPending();

 private:
  bool Stopped() const;
  void FreeClosedWindows();

  static ToolkitHost& NullHost();

  platform::Window& gameWindow_;
  ToolkitHost* host_ = &NullHost();
  ListClient* waiting_ = nullptr;
  friend class ListWait;
  std::array<std::unique_ptr<ToolkitWindow>, kSlotCount> slots_;
  std::vector<std::unique_ptr<ToolkitWindow>> closed_;
  std::shared_ptr<platform::Font> font_;
  int lineHeight_ = 0;
  int charWidth_ = 0;
};

}  // namespace ui
