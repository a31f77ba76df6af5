/*
 * Puts event text into the message slot and runs the choice list, blocking in the toolkit's input
 * waits until the player answers, time runs out or the game stops. Event messages and choices are
 * expanded with the game's present values first, while ShowMessage takes its text as it stands.
 * Both message paths meet in Show, which reuses an open slot window and records the text. The
 * expansion also sets waitOverride, so it has to come before the wait is chosen.
 */
#include "game/events/MessageWindow.h"

#include <algorithm>
#include <cmath>

#include "game/state/GameData.h"
#include "game/state/GameState.h"
#include "game/ui/Toolkit.h"
#include "platform/Cp932.h"
#include "platform/System.h"

namespace events {

namespace {

constexpr int kChoiceWidth = 140;
// A choice field and the joined entries are cut to these.
constexpr size_t kChoiceFieldBytes = 99;
constexpr size_t kChoiceTextBytes = 255;
constexpr size_t kChoiceExpansionBytes = 100;
// The first fifth of a second of the choice list takes no confirm.
constexpr int kChoiceGuardTenths = 2;

// The longest prefix of at most n bytes that does not split a character.
std::string_view CutTo(std::string_view text, size_t n) {
  // Whole characters are counted, so a two-byte character starting at byte 98 is dropped under a
  // limit of 99 and 98 bytes remain.
  if (text.size() <= n) return text;
  size_t i = 0;
  while (i < n) {
    const size_t step = platform::Cp932CharLength(text, i);
    if (i + step > n) break;
    i += step;
  }
  return text.substr(0, i);
}

}  // namespace

// Walks the fields from the start, stepping by whole characters. Blanks before a comma stay in the
// field. In "a," field 1 exists and is empty, giving 0, while field 2 gives -1 and leaves out
// empty.
int ChoiceField(std::string& out, std::string_view text, int n) {
  out.clear();
  size_t i = 0;
  for (int field = 0;; ++field) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ',') {
      i += platform::Cp932CharLength(text, i);
    }
    if (field == n) {
      out.assign(text.substr(start, i - start));
      return CharacterCount(out);
    }
    if (i >= text.size()) return -1;
    ++i;  // the ","
  }
}

MessageWindow::MessageWindow(game::GameState& state, const game::GameData& data,
                             ui::Toolkit& toolkit)
    : state_(state), data_(data), toolkit_(toolkit) {}

std::optional<std::string> MessageWindow::Expand(std::string_view text) {
  return ExpandText(text, ExpansionValuesOf(state_, data_), waitOverride);
}

std::string MessageWindow::ExpandOrKeep(std::string_view text) {
  std::optional<std::string> expanded = Expand(text);
  return expanded ? *expanded : std::string(text);
}

bool MessageWindow::Stopping() const {
  // A quit from the window system ends the waits at once, so a loop around
  // them must end too.
  return state_.run.Stopping() || platform::QuitPosted();
}

void MessageWindow::Close(bool repaint) { toolkit_.CloseWindowSlot(ui::kMessageSlot, repaint); }

// An open window keeps its place: top counts only when the slot is empty. The text is recorded
// even if no window could be opened.
void MessageWindow::Show(std::string_view text, int top) {
  ui::ToolkitWindow* window = toolkit_.SlotWindow(ui::kMessageSlot);
  if (!window) {
    window = toolkit_.OpenWindow(
        ui::kMessageSlot, platform::Rect::FromSize(kMessageX, top, kMessageWidth, kMessageHeight));
  }
  if (window) ui::Toolkit::SetFieldText(window, text, 1);
  shown.push_back(platform::Cp932ToUtf8(ui::FitToBuffer(text, 1024)));
  state_.shownMessages.push_back({std::string(ui::FitToBuffer(text, 1024)), false});
}

void MessageWindow::ShowEventMessage(const EventCommand& command, std::string_view text,
                                     int nextOpcode) {
  const int top = (command.b & 2) ? kMessageBottom : kMessageTop;
  // Show would not move an open window, so one at the other height is closed first.
  if (ui::ToolkitWindow* w = toolkit_.SlotWindow(ui::kMessageSlot);
      w && w->WindowRect().top != top) {
    Close(true);
  }
  Show(ExpandOrKeep(text), top);
  toolkit_.GameWindow().Invalidate();
  toolkit_.PumpPending();
  // An override from the text beats both the confirm bit and the project's wait. Without one, a
  // message followed by choices does not wait, so the list appears beside it.
  if (waitOverride >= 0) {
    toolkit_.WaitForInput(waitOverride);
  } else if (nextOpcode != data::kOpChoices) {
    toolkit_.WaitForInput((command.b & 1) ? 0 : data_.project.messageWait());
  }
}

int MessageWindow::ShowChoices(const EventCommand& command, std::string_view text) {
  toolkit_.FlushInput(false);
  const int count = std::clamp(command.b, 0, kMaxChoices);
  if (count == 0) return 0;
  std::string joined;
  int widest = 0;
  for (int n = 0; n < count; ++n) {
    std::string field;
    ChoiceField(field, text, n);
    field = std::string(CutTo(field, kChoiceFieldBytes));
    widest = std::max(widest, CharacterCount(field));
    joined += field;
    joined += '\n';
  }
  // Four full fields with their newlines would make 400 bytes, so the joined text needs its own
  // limit.
  joined = std::string(CutTo(joined, kChoiceTextBytes));
  // A wait code inside the choices must not replace the waitOverride of the last message.
  int ignoredOverride = -1;
  std::optional<std::string> expanded =
      ExpandText(joined, ExpansionValuesOf(state_, data_), ignoredOverride);
  // An expansion of 100 bytes or more is dropped and the unexpanded entries are shown.
  const std::string entries =
      expanded && expanded->size() < kChoiceExpansionBytes ? *expanded : joined;
  const std::vector<std::string> pieces = ui::SplitEntries(entries);
  for (size_t n = 0; n < pieces.size() && n < static_cast<size_t>(count); ++n) {
    choicesOffered.push_back(platform::Cp932ToUtf8(pieces[n]));
  }
  toolkit_.OpenListWindow(-1, kChoiceTop, kChoiceWidth, count, entries, widest, ui::kWrapCentre,
                          ui::kChoiceSlot, 0);
  toolkit_.WaitForInput(kChoiceGuardTenths);
  // Forgets a selection made during the guard time.
  toolkit_.Selection = -1;
  // A cancel does not end the wait: a choice must be made.
  while (toolkit_.Selection == -1 && !Stopping()) toolkit_.WaitForInput(0);
  const int chosen = toolkit_.Selection;
  toolkit_.CloseWindowSlot(ui::kChoiceSlot, true);
  if (Stopping() || chosen < 0 || chosen >= count) return 0;
  // The labels are packed in c from the high byte down: with 0x01020304 the first choice gives 1
  // and the fourth gives 4.
  return static_cast<int>((static_cast<uint32_t>(command.c) >> (8 * (3 - chosen))) & 0xFF);
}

void MessageWindow::ShowMessage(std::string_view text, double factor, bool bottom) {
  Show(text, bottom ? kMessageBottom : kMessageTop);
  toolkit_.GameWindow().Update();
  int wait = static_cast<int>(data_.project.messageWait() * factor);
  // A wait of 3 with factor 0.25 truncates to 0, which would wait for a confirm instead of a short
  // time.
  if (factor > 0 && wait == 0) wait = 1;
  toolkit_.WaitForInput(wait);
  if (!state_.input.menuRequest && !state_.run.scriptRunning && !state_.run.nestedWindowOpen) {
    Close(true);
  }
}

}  // namespace events
