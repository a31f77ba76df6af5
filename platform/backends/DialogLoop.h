// The modal loops of the player's own message boxes and file dialog, the same
// for every back end. The panel is shown over the display and takes the input
// the window system posts for it: a player's keys, clicks, wheel and
// controller, or the clicks a back end without a player posts for its
// scripted answer (Backend::AnswerMessageBox). The game waits inside the
// call, as it did for the system's own boxes.
#pragma once

#include <optional>
#include <string>

#include "platform/Types.h"
#include "platform/backends/FileDialogPanel.h"
#include "platform/backends/MessageBoxPanel.h"

namespace platform::detail {

// Runs the box until a button is chosen; returns its id (IDOK, IDYES, ...).
int RunMessageBox(MessageBoxPanel& panel);
// Runs the dialog until it is accepted or cancelled; the chosen native path.
std::optional<std::string> RunFileDialog(FileDialogPanel& panel);

// For back ends that answer panels themselves: a click (down and up) of the
// left button at the middle of a rectangle, and a key press, posted for the
// panel the way a player's would be.
void PostPanelClick(const Rect& button);
void PostPanelKey(int vk);

}  // namespace platform::detail
