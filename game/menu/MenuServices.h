// What the party menu asks of the rest of the game. The game window answers;
// tests give a recording stand-in.
#pragma once

#include <string_view>

#include "game/graphics/Screen.h"

namespace menu {

class MenuServices {
 public:
  virtual ~MenuServices() = default;
  // The plain message window, lower or upper position: shown for factor ×
  // MessageWait tenths of a second (0 waits for a confirm) and left open
  // while the menu is.
  virtual void ShowMessage(std::string_view text, double factor, bool bottom) = 0;
  virtual void CloseMessageWindow() = 0;
  // A row of the system list; the system menu closes the party menu first.
  virtual void OnSystemCommand(int row) = 0;
  // What items and magic do on the field.
  virtual void PlaySound(std::string_view /*fileName*/) {}
  virtual void Flash(graphics::TintMode /*mode*/, const graphics::Tint& /*tint*/) {}
  virtual void MovePartyTo(int map, int x, int y) = 0;
  // Every event's page is selected again at once.
  virtual void ReselectPages() = 0;
};

}  // namespace menu
