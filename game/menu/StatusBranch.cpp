// The status window of the party menu.
#include "game/menu/PartyMenu.h"
#include "game/menu/StatusTexts.h"

namespace menu {

void PartyMenu::OpenStatusWindow(int member) {
  ui::ToolkitWindow* w =
      toolkit_.OpenWindow(kStatusWindowSlot, platform::Rect::FromSize(136, 80, 450, 230));
  if (w == nullptr) return;
  for (const PanelText& t : StatusWindowTexts(state_.party, data_, member))
    w->SetFieldText(t.field, t.text);
  Deactivate(kMemberListSlot);
}

}  // namespace menu
