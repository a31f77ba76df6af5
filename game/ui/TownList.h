// The town list of the teleport magic and items, with the same rules in the
// party menu and in battle: refused while TeleportLock is 1 or the party
// rides, refused when no town is known, the leading positive entries of the
// town list by their map names, ten to a page.
#pragma once

#include <string>
#include <vector>

#include "game/data/ProjectFile.h"
#include "game/data/SystemText.h"
#include "game/state/GameState.h"
#include "game/ui/Toolkit.h"

namespace ui {

// Leading positive entries of the town list.
int TownCount(const game::Places& places);

class TownList {
 public:
  // Opens the list in slot 7 and deactivates the calling list; or shows
  // beside the calling list why not ([96] "ここでは使えません" while locked or
  // riding, [97] "移動先がありません" without towns). True when it opened.
  bool Open(Toolkit& toolkit, const game::Places& places, const data::ProjectFile& project,
            const data::SystemText& texts, bool riding, int callingSlot);
  // The rows of another page.
  void FillPage(Toolkit& toolkit, int page) const;
  // The town map of entry index, -1 outside the list.
  int Town(int index) const;
  int Count() const { return static_cast<int>(towns_.size()); }

 private:
  std::vector<int> towns_;
  std::vector<std::string> names_;
};

}  // namespace ui
