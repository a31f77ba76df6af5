// The state dump and the neutral values of its fields.
#include "platform/backends/StateDump.h"

#include <string>
#include <utility>

namespace platform::detail {

namespace {

// Builds the JSON object of a state dump in layers: the time, then the provider's fields, then
// neutral values for the standard fields still missing. The message box log is turned into an
// array here, in the order the boxes were recorded, and serves as one of those fallbacks. Nothing
// is kept between calls.
Json MessageBoxesJson(const std::vector<MessageBoxRecord>& boxes) {
  Json list = Json::MakeArray();
  for (const MessageBoxRecord& box : boxes) {
    Json entry = Json::MakeObject();
    entry.Set("caption", box.caption);
    entry.Set("text", box.text);
    list.Push(std::move(entry));
  }
  return list;
}

}  // namespace

Json ComposeStateDump(uint32_t timeMs, const std::function<void(Json&)>& provider,
                      const std::vector<MessageBoxRecord>& messageBoxes) {
  Json state = Json::MakeObject();
  state.Set("time_ms", Json(static_cast<int64_t>(timeMs)));
  // An empty provider is allowed; the dump then holds the time and neutral values alone.
  if (provider) provider(state);
  // A provider that replaced the whole value with something else gets it back
  // as an object: the dump is always an object.
  if (!state.IsObject()) {
    state = Json::MakeObject();
    state.Set("time_ms", Json(static_cast<int64_t>(timeMs)));
  }

  Json leader = Json::MakeObject();
  leader.Set("x", 0);
  leader.Set("y", 0);
  leader.Set("facing", 0);
  leader.Set("vehicle", 0);

  // time_ms is listed again because a provider may assign a fresh object, which drops the one set
  // above.
  std::pair<const char*, Json> defaults[] = {
      {"time_ms", Json(static_cast<int64_t>(timeMs))},
      {"ticks", 0},
      {"exit_code", 0},
      {"screen_state", -1},
      {"map", -1},
      {"leader", std::move(leader)},
      {"riding", false},
      {"party", Json::MakeArray()},
      {"gold", 0},
      {"items", Json::MakeObject()},
      {"flags", Json::MakeArray()},
      {"movement_lock", 0},
      {"save_allowed", false},
      {"music", ""},
      {"in_battle", false},
      {"events", Json::MakeArray()},
      {"vehicles", Json::MakeArray()},
      {"windows", Json::MakeArray()},
      {"messages", Json::MakeArray()},
      {"message_boxes", MessageBoxesJson(messageBoxes)},
      {"music_log", Json::MakeArray()},
      {"sound_log", Json::MakeArray()},
  };
  // Only top-level keys are checked: a provider's gold of 250 stays, but its leader with just x
  // gains no y.
  for (auto& [key, value] : defaults)
    if (state.Find(key) == nullptr) state.Set(key, std::move(value));
  return state;
}

}  // namespace platform::detail
