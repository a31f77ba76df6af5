/*
 * Opens and closes the framed windows by slot and runs the message loops that wait for the player.
 * HandleListMessage takes in what the list windows report, OnSelect and OnCancel record it in
 * Selection and ConfirmFlag, and the current ListClient is told last. ConfirmFlag is also what
 * ends WaitForInput. A closed window leaves its slot at once but is parked in closed_ until none
 * of its handlers is running, because a close can come from inside one.
 */
#include "game/ui/Toolkit.h"

#include <algorithm>

#include "platform/Keys.h"
#include "platform/System.h"

namespace ui {

// SetHost puts this host in place of null, so host_ can be used everywhere without a test.
ToolkitHost& Toolkit::NullHost() {
  static ToolkitHost host;
  return host;
}

namespace {

using platform::Point;
using platform::Rect;

constexpr uint32_t WM_GAME_MOVIE_CLOSE = platform::WM_USER + 4;
constexpr uintptr_t kCloseMovie = 2;
// How long one idle pass of a wait rests when nothing is waiting.
constexpr uint32_t kIdleSliceMs = 5;
// Popups stay for a second and a half.
constexpr int kPopupTenths = 15;

// The final false leaves the message in the queue for PumpPending to handle.
bool MessageWaiting() {
  platform::Message unused;
  return platform::PeekMessage(unused, nullptr, 0, 0, false);
}

}  // namespace

Toolkit::Toolkit(platform::Window& gameWindow) : gameWindow_(gameWindow) {}

Toolkit::~Toolkit() {
  // The windows were built on this toolkit, so they go while it is still whole; left to member
  // destruction, font_ would go before them.
  for (auto& window : slots_) window.reset();
  closed_.clear();
}

// ---- font ------------------------------------------------------------------

const std::shared_ptr<platform::Font>& Toolkit::Font() {
  // The measures are set together with the font, so LineHeight and CharWidth call Font first. A
  // face 20 pixels high still gives min(20, 16) + 2 = 18.
  if (!font_) {
    font_ = platform::Font::Create({-kWindowFontPixels, 700, kWindowFontFace});
    // The face we ask for has no internal leading: its cell is exactly 16
    // pixels. A stand-in face with taller line metrics must not make the rows
    // taller, or ten rows of a paged list would run into its page buttons.
    lineHeight_ = std::min(font_->Height(), kWindowFontPixels) + 2;
    charWidth_ = font_->MaxCharWidth();
  }
  return font_;
}

int Toolkit::LineHeight() {
  Font();
  return lineHeight_;
}

int Toolkit::CharWidth() {
  Font();
  return charWidth_;
}

// ---- windows ---------------------------------------------------------------

ToolkitWindow* Toolkit::SlotWindow(int slot) const {
  if (slot < 0 || slot >= kSlotCount) return nullptr;
  return slots_[slot].get();
}

// Windows still inside a handler are kept, and the next open, close or pump tries them again.
void Toolkit::FreeClosedWindows() {
  std::erase_if(closed_,
                [](const std::unique_ptr<ToolkitWindow>& w) { return w->HandlerDepth() == 0; });
}

ToolkitWindow* Toolkit::OpenWindow(int slot, const Rect& rect, const ListStyle* style,
                                   int entryCount) {
  if (slot < 0 || slot >= kSlotCount) return nullptr;
  FreeClosedWindows();
  if (slots_[slot]) return slots_[slot].get();
  auto window = std::make_unique<ToolkitWindow>(*this, slot);
  // The slot is filled only after Open succeeds, so a failed window is destroyed here and the slot
  // stays empty.
  if (!window->Open(rect, style, entryCount)) return nullptr;
  slots_[slot] = std::move(window);
  return slots_[slot].get();
}

int Toolkit::OpenListWindow(int x, int y, int width, int rows, std::string_view entryText,
                            int widest, uint32_t format, int slot, uint32_t disabledMask) {
  const Rect rect = ListWindowRect(x, y, width, rows, widest, LineHeight(), CharWidth());
  // Cleared before the window is made, so any other value on return was chosen while it opened. If
  // the slot is occupied, the old window stays and -1 is returned.
  Selection = -1;
  CreatingList = true;
  if (slot >= 0 && slot < kSlotCount && !slots_[slot]) {
    ListStyle style;
    style.rows = rows;
    style.columns = 1;
    style.mode = kRowsSelectable;
    style.format = format;
    style.entryText = std::string(entryText);
    if (ToolkitWindow* window = OpenWindow(slot, rect, &style, rows)) {
      window->SetFieldFormat(0, format);
      // Bit r belongs to field r + 1, since field 0 is the marker. The limit of 32 keeps the shift
      // within the mask.
      for (int r = 0; r < rows && r < 32; ++r)
        if (disabledMask & (1u << r)) window->SetFieldDisabled(r + 1, true);
    }
  }
  CreatingList = false;
  return Selection;
}

void Toolkit::CloseWindowSlot(int slot, bool repaint) {
  if (slot < 0 || slot >= kSlotCount) return;
  // Moving the pointer out empties the slot before Destroy runs, so code reached from there no
  // longer finds the window through SlotWindow.
  if (auto window = std::move(slots_[slot])) {
    window->Destroy();
    closed_.push_back(std::move(window));
  }
  FreeClosedWindows();
  if (repaint) {
    gameWindow_.Update();
    PumpPending();
  }
}

void Toolkit::CloseAllWindows(bool reset) {
  for (int slot = 0; slot < kSlotCount; ++slot) CloseWindowSlot(slot, false);
  PumpPending();
  if (reset) host_->ResetFieldInput();
}

void Toolkit::SetFieldText(ToolkitWindow* window, std::string_view text, int field) {
  if (window) window->SetFieldText(field, text);
}

void Toolkit::SetTranslucent(ToolkitWindow* window, bool on) {
  if (window) window->SetTranslucent(on);
}

void Toolkit::ShowPopup(ToolkitWindow* anchor, std::string_view text) {
  const Point gameOrigin = gameWindow_.ClientToDisplay({0, 0});
  Point anchorOrigin = gameOrigin;
  if (anchor && anchor->IsCreated()) {
    const Rect r = anchor->WindowRect();
    // A window with a parent reports its rectangle in the parent's client coordinates, while
    // PopupRect expects display coordinates.
    anchorOrigin = anchor->Parent() ? anchor->Parent()->ClientToDisplay({r.left, r.top})
                                    : Point{r.left, r.top};
  }
  const int mouseY = LastMouseSelection == Point{-1, -1} ? -1 : LastMouseSelection.y;
  const Rect rect = PopupRect(anchorOrigin, mouseY, gameOrigin, text, LineHeight(), CharWidth());
  // Read now because the anchor may be deleted during the wait. Afterwards its pointer is only
  // compared with the slot's occupant before it is used again.
  const int anchorSlot = anchor ? anchor->Slot() : -1;
  if (anchor) platform::SendMessage(anchor, WM_TOOLKIT_DEACTIVATE);
  if (ToolkitWindow* popup = OpenWindow(kPopupSlot, rect)) SetFieldText(popup, text, 1);
  WaitForInput(kPopupTenths);
  CloseWindowSlot(kPopupSlot, true);
  // The anchor may have been closed while the popup was up.
  if (anchor && SlotWindow(anchorSlot) == anchor)
    platform::SendMessage(anchor, WM_TOOLKIT_ACTIVATE);
}

// ---- input -----------------------------------------------------------------

bool Toolkit::Stopped() const { return host_->StopRequested() || platform::QuitPosted(); }

bool Toolkit::PumpPending() {
  const bool running = platform::PumpMessages();
  FreeClosedWindows();
  return running;
}

void Toolkit::WaitForInput(int tenths, bool untilMovieEnds) {
  ConfirmFlag = false;
  const uint32_t start = platform::Ticks();
  for (;;) {
    if (ConfirmFlag) break;
    // Unsigned subtraction gives the right span even when the tick counter wraps. Fifteen tenths
    // end once 1500 ms have passed.
    const uint32_t elapsed = platform::Ticks() - start;
    if (tenths > 0 && elapsed / 100 >= static_cast<uint32_t>(tenths)) break;
    if (host_->BattleActive() && platform::IsKeyDown(platform::VK_SHIFT)) break;
    if (!PumpPending()) break;
    if (Stopped()) break;
    const bool movie = host_->MovieWindowOpen();
    if (untilMovieEnds && tenths == 0 && !movie) break;
    // A confirm may have arrived during the pump, and a queued message should not have to wait for
    // a rest.
    if (ConfirmFlag || MessageWaiting()) continue;
    // Nothing to do: rest until input arrives or a little time has passed.
    const uint32_t now = platform::Ticks();
    uint32_t until = now + kIdleSliceMs;
    // The wait's end in 64 bits: a long one must not wrap round to the past.
    const uint64_t end = uint64_t{static_cast<uint32_t>(tenths)} * 100;
    // The last rest is cut to the end of the wait: for 15 tenths with 1497 ms gone, 1500 <= 1502,
    // so it ends at 1500 and not at 1502.
    if (tenths > 0 && end <= uint64_t{now - start} + kIdleSliceMs)
      until = start + static_cast<uint32_t>(end);
    platform::IdleUntil(until);
  }
  // A confirm during a movie wait becomes a request to close the movie. It is used up here, so the
  // caller does not see it as a confirm.
  if (untilMovieEnds && ConfirmFlag) {
    platform::PostMessage(&gameWindow_, WM_GAME_MOVIE_CLOSE, kCloseMovie);
    ConfirmFlag = false;
  }
}

void Toolkit::FlushInput(bool waitRelease) {
  // The results are ignored on purpose: a call to GetAsyncKeyState clears the mark that the key
  // was pressed since the last call.
  for (int vk : {platform::VK_UP, platform::VK_LEFT, platform::VK_DOWN, platform::VK_RIGHT,
                 platform::VK_SPACE, platform::VK_RETURN})
    platform::GetAsyncKeyState(vk);
  while ((platform::GetAsyncKeyState(platform::VK_ESCAPE) & 0x8000) && !Stopped()) {
    platform::BusyWait(10);
  }
  if (!waitRelease) return;
  // Nothing in this loop sets KeyReleased, so it has to pump messages for their handlers to do so.
  while (!KeyReleased && !Stopped()) {
    if (!PumpPending()) break;
    if (!KeyReleased && !MessageWaiting()) platform::IdleUntil(platform::Ticks() + kIdleSliceMs);
  }
  // Key messages still queued are dropped, or they would act on whatever window comes next.
  platform::RemoveMessages(nullptr, platform::WM_KEYFIRST, platform::WM_KEYLAST);
}

bool Toolkit::ForwardKey(int vk) {
  ToolkitWindow* window = ActiveWindow();
  if (!window) return false;
  // This message is only queued, so HandleKey starts before it is delivered.
  platform::PostMessage(window, WM_TOOLKIT_ACTIVATE);
  window->HandleKey(vk);
  return true;
}

// ---- the game window's side --------------------------------------------------

void Toolkit::OnSelect(int slot, int value) {
  // Keyboard choices arrive with an offset of 1000: 1003 is entry 3 chosen by key, while 3 is the
  // same entry chosen by mouse.
  if (value >= kKeyboardSelection) {
    value -= kKeyboardSelection;
    LastMouseSelection = {-1, -1};
  } else {
    LastMouseSelection = platform::CursorPos();
  }
  // While the choice list is open, it alone decides, and the message window's selections are
  // ignored.
  if (slot == kMessageSlot && SlotWindow(kChoiceSlot)) return;
  if (slot == kLinePanelSlot) return;
  Selection = value;
  ConfirmFlag = true;
  // FlushInput can block until the key is up, which would hold up OpenListWindow if the message
  // window reports while a list is being made.
  if (!(slot == kMessageSlot && CreatingList)) FlushInput(true);
  // Set again because FlushInput pumps messages, and a handler that runs there may clear the flag,
  // as a nested WaitForInput does.
  ConfirmFlag = true;
  if (waiting_) waiting_->OnListSelect(slot, value);
}

void Toolkit::OnCancel(int slot) {
  if (slot == kMessageSlot && SlotWindow(kChoiceSlot)) return;
  if (slot == kBattleStatusSlot) return;
  // Selection is left alone, so a confirm with -1 still in it can be told from a choice.
  ConfirmFlag = true;
  if (waiting_) waiting_->OnListCancel(slot);
}

bool Toolkit::HandleListMessage(uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  const int slot = static_cast<int>(wparam);
  switch (msg) {
    case WM_TOOLKIT_SELECT:
      OnSelect(slot, static_cast<int>(lparam));
      return true;
    case WM_TOOLKIT_CANCEL:
      OnCancel(slot);
      return true;
    case WM_TOOLKIT_PAGE_BACK:
    case WM_TOOLKIT_PAGE_FORWARD:
      // For page messages lparam carries the page. The client's answer is not used here.
      if (waiting_) waiting_->OnListPage(slot, static_cast<int>(lparam));
      return true;
    default:
      return false;
  }
}

// Waits nest like a stack: previous_ keeps the earlier client and the destructor puts it back, so
// ListWait objects must end in the reverse order of their creation.
ListWait::ListWait(Toolkit& toolkit, ListClient& client)
    : toolkit_(toolkit), previous_(toolkit.waiting_) {
  toolkit.waiting_ = &client;
}

ListWait::~ListWait() { toolkit_.waiting_ = previous_; }

}  // namespace ui
