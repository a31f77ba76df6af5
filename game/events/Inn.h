// The inn command: the price of a night, the choice to stay, and the night
// itself: the fade, the inn's jingle, the recovery and the morning.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/events/EventCommand.h"
#include "game/events/EventWorld.h"

namespace events {

class MessageWindow;

// Inn flags (command word c).
constexpr int32_t kInnCurePoison = 1 << 0;
constexpr int32_t kInnCureParalysis = 1 << 1;
constexpr int32_t kInnRestoreMp = 1 << 13;
constexpr int32_t kInnRestoreHp = 1 << 14;

// System music entry of the inn's jingle.
constexpr int kInnMusicEntry = 11;

// Command 0x1B with its three lines (text a); systemMusic is the game's
// present system music table; the night's fade goes into the script's
// requests.
void RunInn(EventWorld& world, MessageWindow& messages, const EventCommand& command,
            std::string_view lines, const SystemMusicTable& systemMusic,
            std::vector<std::string>& requests);

// Waits for the end of a jingle: a MIDI one (musicJingle) or one on the
// effect channels. Space or Enter cuts it short.
void WaitJingleEnd(EventWorld& world, bool musicJingle);

}  // namespace events
