// The settings file: any bytes are read with their problems reported, and a
// remembered value written into them reads back as written, in its section.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  platform::Options options;
  platform::ApplySettingsText(options, text, "game", "kivora.ini");
  // The first line, when short, names the section, as a game folder would.
  const std::string section =
      platform::GameSectionName(text.substr(0, std::min<size_t>(text.find('\n'), 40)));
  const std::string updated = platform::UpdateSettingsText(text, section, "window", "1,2,640,480");
  platform::Options after;
  platform::ApplySettingsText(after, updated, section, "kivora.ini");
  if (after.comforts.windowX != 1 || after.comforts.windowY != 2 ||
      after.comforts.windowWidth != 640 || after.comforts.windowHeight != 480)
    std::abort();
  return 0;
}
