// The battle's status window (slot 1): one row per battle member with HP, MP
// and the status name, and the marker of the member giving a command.
#pragma once

#include "game/data/SystemText.h"
#include "game/state/PartyRoster.h"
#include "game/ui/Toolkit.h"

namespace battle {

// Opens the window at x 20, y 362, 600 x 100 with its column heads and fills it.
void OpenStatusWindow(ui::Toolkit& toolkit, game::PartyRoster& party,
                      const data::SystemText& texts);
// Marks every battle member at 0 HP or less as down, then fills the columns.
void RefreshStatusWindow(ui::Toolkit& toolkit, game::PartyRoster& party,
                         const data::SystemText& texts);
// "*" on the member's row, a space when member is past the battle members.
void SetRowMarker(ui::Toolkit& toolkit, int member, int memberCount);

}  // namespace battle
