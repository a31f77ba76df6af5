// One 20-byte command record of an event script, decoded.
#pragma once

#include <cstdint>

#include "game/data/EventFile.h"

namespace events {

// Opcodes the runner itself looks at.
constexpr int kOpEnd = 0x00;
constexpr int kOpMessage = 0x01;
constexpr int kOpChoices = 0x02;
constexpr int kOpBlockEnd = 0x03;
constexpr int kOpBattle = 0x04;
constexpr int kOpTransfer = 0x05;
constexpr int kOpCase = 0x0C;
constexpr int kOpPlayerRoute = 0x21;
constexpr int kOpOwnRoute = 0x23;
constexpr int kOpBoard = 0x2F;
constexpr int kOpAlight = 0x30;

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
