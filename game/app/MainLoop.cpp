// The main loop: one pass after another until the quit request.
#include "game/app/GameWindow.h"

#include "game/ui/Toolkit.h"
#include "platform/Keys.h"
#include "platform/System.h"

namespace app {

void GameWindow::RunMainLoop() {
  // The pass structure of the field comes with the field subsystem; this loop
  // keeps the tick and the messages going until the quit request.
  while (!QuitRequested()) {
    if (!toolkit_->PumpPending()) {
      run.quitRequest = 1;
      break;
    }
    if (QuitRequested()) break;
    const uint32_t now = platform::Ticks();
    if (now - timing.lastTickTime > timing.tickInterval) {
      timing.lastTickTime = now;
      ++timing.tickCount;
      run.firstTickAfterMapEntry = false;
    } else {
      platform::IdleUntil(timing.lastTickTime + timing.tickInterval + 1);
    }
  }
}

}  // namespace app
