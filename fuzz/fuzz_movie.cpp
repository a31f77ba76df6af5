// AVI movies through the avivideo device: any bytes are refused at open or
// play to an end on the virtual clock within their bounds, drawing only into
// the device's own video window.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Files.h"
#include "platform/Media.h"
#include "platform/System.h"
#include "platform/Window.h"

namespace {

platform::Window& Parent() {
  static platform::Window* window = [] {
    platform::Options options;
    options.backend = platform::BackendKind::Headless;
    std::string error;
    if (!platform::Initialize(options, &error)) std::abort();
    auto* w = new platform::Window;  // lives for the whole run
    w->Create(nullptr, {0, 0, 640, 480}, platform::WS_VISIBLE);
    return w;
  }();
  return *window;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::Window& parent = Parent();
  // The movie lives in memory: a file on disk rewritten thousands of times
  // makes the run wait for the disk.
  static const int fd = memfd_create("kivora-fuzz-movie", 0);
  if (fd < 0) std::abort();
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
    std::abort();
  const std::string open = "open \"" + path + "\" type avivideo alias FUZZ style child parent " +
                           platform::MciWindowHandle(&parent);
  if (platform::MciSendString(open, nullptr, nullptr) != 0) return 0;
  platform::MciSendString("put FUZZ destination at 0 0 64 48", nullptr, nullptr);
  if (platform::MciSendString("play FUZZ", nullptr, nullptr) != 0) std::abort();
  // Seeds are under a second long; a damaged one may claim more, so stop
  // looking after a while (the close then ends it).
  std::string mode;
  for (int i = 0; i < 30; ++i) {
    platform::BusyWait(100);
    platform::MciSendString("status FUZZ mode", &mode, nullptr);
    if (mode == "stopped") break;
  }
  if (parent.Children().size() != 1) std::abort();  // the one video window
  platform::MciSendString("close FUZZ", nullptr, nullptr);
  if (!parent.Children().empty()) std::abort();
  return 0;
}
