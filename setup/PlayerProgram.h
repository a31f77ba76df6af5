// Which player the game's menu entry starts. The entry outlives the
// installation medium, so it must name a player that stays where it is.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace setup {

// The first executable "kivora" in the absolute folders of pathVariable
// (a $PATH value), as its full path; else the one beside kivora-setup when
// that folder is not on a removable medium; else the bare name, for the
// desktop to find once the player is installed.
std::string ChooseGameProgram(std::string_view pathVariable, const std::string& setupFolder,
                              const std::function<bool(const std::string&)>& onRemovableMedium);

// True when folder lies on a medium that is taken out again: a CD or DVD,
// a USB stick or card, anything the desktop mounted under /media.
bool IsOnRemovableMedium(const std::string& folder);

}  // namespace setup
