// The state dump of headless runs: one JSON object with a fixed set of
// fields, so that tests can read any field of any dump.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Json.h"

namespace platform::detail {

// time_ms first, then what the game's provider fills in, then every standard
// field the provider left out, with its neutral value (message_boxes from the
// log). A field the provider did set keeps the provider's value.
Json ComposeStateDump(uint32_t timeMs, const std::function<void(Json&)>& provider,
                      const std::vector<MessageBoxRecord>& messageBoxes);

}  // namespace platform::detail
