// One 20-byte command record of an event script, decoded (the commands
// themselves are listed in game/data/EventCommands.h).
#pragma once

#include <cstdint>

#include "game/data/EventCommands.h"
#include "game/data/EventFile.h"

namespace events {

struct EventCommand {
  int32_t opcode = 0;
  int32_t a = 0;
  int32_t b = 0;
  int32_t c = 0;
  int16_t label = 0;
  int16_t depth = 0;

  static EventCommand Decode(const data::EventCommandRecord& r) {
    auto s32 = [&](size_t o) {
      return static_cast<int32_t>(r[o] | (uint32_t(r[o + 1]) << 8) | (uint32_t(r[o + 2]) << 16) |
                                  (uint32_t(r[o + 3]) << 24));
    };
    auto s16 = [&](size_t o) { return static_cast<int16_t>(r[o] | (r[o + 1] << 8)); };
    return {s32(0), s32(4), s32(8), s32(12), s16(16), s16(18)};
  }
};

}  // namespace events
