// The host of real headless runs: scripted input goes to the window system,
// screenshots and dumps through the platform façade.
#include <memory>

#include "platform/System.h"
#include "platform/backends/PlayerControls.h"
#include "platform/backends/SystemInternal.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/window/InputSink.h"

namespace platform::detail {

namespace {

// Passes each request of the headless back end straight on to one platform call and keeps no state
// of its own. Scripted keys take the RouteKey path, while mouse and text go directly to the Input
// functions.
class SystemHost : public HeadlessHost {
 public:
  void Key(int vk, bool down) override { RouteKey(vk, down, false); }
  // Overridden because the inherited version calls Key, which would lose the repeat flag.
  void KeyRepeat(int vk) override { RouteKey(vk, true, true); }
  void CloseRequest() override { InputCloseRequest(); }
  void MouseMove(int x, int y) override { InputMouseMove(x, y); }
  void MouseButton(int button, bool down, int x, int y, bool doubleClick) override {
    InputMouseButton(button, down, x, y, doubleClick);
  }
  void Text(const std::string& utf8) override { InputText(utf8); }
  void QuitRequest() override { RunQuitRequest(); }
  void PostQuit() override { PostQuitMessage(0); }
  void HardStop() override { HardStopRun("the run did not end after WM_QUIT"); }
  void Screenshot(const std::string& path) override { WriteScreenshot(path); }
  void Dump(const std::string& path) override { WriteStateDump(path); }
  // The qualifier is needed: a bare Log would find this member and call itself without end.
  void Log(const std::string& line) override { platform::Log(line); }
};

}  // namespace

std::unique_ptr<HeadlessHost> CreateSystemHeadlessHost() { return std::make_unique<SystemHost>(); }

// The back end takes ownership of the host; no audio device is given here, so Start has to create
// one.
std::unique_ptr<Backend> CreateHeadlessBackend() {
  return std::make_unique<HeadlessBackend>(CreateSystemHeadlessHost());
}

}  // namespace platform::detail
