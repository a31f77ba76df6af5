// What a window manager sends when the user clicks a window's close box,
// kept apart from the tests: the X headers define macros that clash with
// theirs.
#pragma once

namespace e2e {

// WM_DELETE_WINDOW to the X window; false without a display.
bool AskXWindowToClose(unsigned long window);

}  // namespace e2e
