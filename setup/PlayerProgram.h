// Which player the game's menu entry starts. The entry outlives the
// installation medium, so it must name a player that stays where it is.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace setup {

// The player the menu entry starts, as its full path: the installed one
// beside kivora-setup (both go into one folder when installed); else the
// first executable "kivora" in the absolute folders of pathVariable (a
// $PATH value); else the one built beside kivora-setup in the same build
// tree. Folders on a removable medium are passed by: the entry outlives the
// medium. "" when there is none.
std::string ChooseGameProgram(std::string_view pathVariable, const std::string& setupFolder,
                              const std::function<bool(const std::string&)>& onRemovableMedium);

// True for a regular file we may execute.
bool IsExecutableFile(const std::string& path);

// True when folder lies on a medium that is taken out again: a CD or DVD,
// a USB stick or card, anything the desktop mounted under /media.
bool IsOnRemovableMedium(const std::string& folder);

}  // namespace setup
