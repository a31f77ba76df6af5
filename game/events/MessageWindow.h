// The message window (slot 0) and the choice list (slot 6): event messages
// with their `$` codes and wait rules, the choice command, and ShowMessage,
// the plain message of shops, inns, menus and battles. Every text the message
// window shows is also kept, in UTF-8, for the state dump.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/events/EventCommand.h"
#include "game/events/TextExpansion.h"

namespace game {
struct GameState;
struct GameData;
}  // namespace game
namespace ui {
class Toolkit;
}

namespace events {

constexpr int kMessageX = 92;
constexpr int kMessageWidth = 456;
constexpr int kMessageHeight = 92;
constexpr int kMessageTop = 32;
constexpr int kMessageBottom = 360;
constexpr int kChoiceTop = 100;
constexpr int kMaxChoices = 4;

// Field n (from 0) of a comma-separated text, leading blanks and tabs
// skipped; its length in characters, or -1 when the text has fewer fields.
int ChoiceField(std::string& out, std::string_view text, int n);

class MessageWindow {
 public:
  MessageWindow(game::GameState& state, const game::GameData& data, ui::Toolkit& toolkit);

  // Command 0x01 with its text; nextOpcode is the command after it.
  void ShowEventMessage(const EventCommand& command, std::string_view text, int nextOpcode);
  // Command 0x02 with its text: the label of the choice made (0 without one).
  int ShowChoices(const EventCommand& command, std::string_view text);
  // A plain text (shown as it stands); waits MessageWait x factor tenths of a
  // second, or for a confirm when factor is 0.
  void ShowMessage(std::string_view text, double factor, bool bottom);
  // Closes the message window.
  void Close(bool repaint);
  // The game is quitting: every wait and loop ends.
  bool Stopping() const;

  // Expands with the game's present values and takes the $W override.
  std::optional<std::string> Expand(std::string_view text);
  // The expansion, or the text itself when it does not fit.
  std::string ExpandOrKeep(std::string_view text);

  // The $W value of the last expansion, -1 when none.
  int waitOverride = -1;
  // What the message window showed and the choices offered, in order (UTF-8).
  std::vector<std::string> shown;
  std::vector<std::string> choicesOffered;

 private:
  void Show(std::string_view text, int top);

  game::GameState& state_;
  const game::GameData& data_;
  ui::Toolkit& toolkit_;
};

}  // namespace events
