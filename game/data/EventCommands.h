// The event commands, one row each: the opcode stored in the record, the
// identifier the code uses, the name in the event source language, and the
// shape of its arguments in that language. The player runs a command with
// the handler named after its identifier (Interpreter::CmdMessage for
// Message); kivora-pack reads and kivora-dump writes the name and shape.
// Adding a command is a row here, its handler, and its test.
#pragma once

#include <cstdint>
#include <string_view>

namespace data {

// How a command's arguments are written in an event source.
enum class EventArgs {
  None,          // no values
  Number,        // one number in a
  Message,       // "text" [confirm] [bottom] [flags=N]
  Choices,       // "A,B,C" LABEL...: one to four case labels
  Case,          // LABEL
  BlockEnd,      // closes the innermost choice block
  Battle,        // PARTY [LAST] [no-escape=1]
  Place,         // MAP X Y
  File,          // "FILE" [B [C]]: a file name and the parameter words
  Amount,        // add|set N [HIGH]
  MemberAmount,  // add|set N [HIGH] [hero=H]
  Item,          // ITEM add|set N [HIGH]
  Flag,          // N on|off
  Learn,         // MAGIC [hero=H]
  Status,        // cure|poison|paralysis|down [hero=H]
  Party,         // add|remove|set HERO...
  Recover,       // STEP [hero=H]
  Inn,           // "LINES" PRICE [cure-poison] [cure-paralysis] [restore-mp] [restore-hp]
  Shop,          // "LINES" ITEM... [buy-only]
  Tint,          // MODE BYTES
  Graphic,       // G (in b)
  Town,          // add|remove MAP
  SystemMusic,   // ENTRY "FILE" [B]
  Transition,    // map|battle-start|battle-end EFFECT
  Save,          // forbid|allow|dialog
};

// X(opcode, identifier, source name, argument shape)
#define KV_EVENT_COMMANDS(X)                         \
  X(0x00, End, "end", None)                          \
  X(0x01, Message, "message", Message)               \
  X(0x02, Choices, "choices", Choices)               \
  X(0x03, EndChoices, "end-choices", BlockEnd)       \
  X(0x04, Battle, "battle", Battle)                  \
  X(0x05, Transfer, "transfer", Place)               \
  X(0x06, Music, "music", File)                      \
  X(0x0A, Gold, "gold", Amount)                      \
  X(0x0B, Experience, "experience", MemberAmount)    \
  X(0x0C, Case, "case", Case)                        \
  X(0x0D, Wait, "wait", Number)                      \
  X(0x0E, Movie, "movie", File)                      \
  X(0x0F, Flag, "flag", Flag)                        \
  X(0x10, Hp, "hp", MemberAmount)                    \
  X(0x11, Mp, "mp", MemberAmount)                    \
  X(0x12, Learn, "learn", Learn)                     \
  X(0x13, Level, "level", MemberAmount)              \
  X(0x14, Item, "item", Item)                        \
  X(0x15, Sound, "sound", File)                      \
  X(0x16, Status, "status", Status)                  \
  X(0x17, Party, "party", Party)                     \
  X(0x18, Recover, "recover", Recover)               \
  X(0x1A, Picture, "picture", File)                  \
  X(0x1B, Inn, "inn", Inn)                           \
  X(0x1C, Shop, "shop", Shop)                        \
  X(0x1D, Tint, "tint", Tint)                        \
  X(0x1E, GameEnd, "game-end", None)                 \
  X(0x1F, Erase, "erase", Number)                    \
  X(0x20, FieldMusic, "field-music", None)           \
  X(0x21, PlayerRoute, "player-route", Number)       \
  X(0x22, ReturnTown, "return-town", Number)         \
  X(0x23, OwnRoute, "own-route", Number)             \
  X(0x24, HoldPlayer, "hold-player", None)           \
  X(0x25, HoldPlayerOwn, "hold-player-own", None)    \
  X(0x26, HoldEvents, "hold-events", None)           \
  X(0x27, Release, "release", None)                  \
  X(0x28, PartyGraphic, "party-graphic", Graphic)    \
  X(0x29, PlayerSpeed, "player-speed", Amount)       \
  X(0x2A, OwnGraphic, "own-graphic", Graphic)        \
  X(0x2B, OwnSpeed, "own-speed", Amount)             \
  X(0x2C, OwnMovement, "own-movement", Number)       \
  X(0x2D, Town, "town", Town)                        \
  X(0x2E, TeleportLock, "teleport-lock", Number)     \
  X(0x2F, Board, "board", None)                      \
  X(0x30, Alight, "alight", None)                    \
  X(0x31, SystemMusic, "system-music", SystemMusic)  \
  X(0x32, Transition, "transition", Transition)      \
  X(0x33, RestoreGraphics, "restore-graphics", None) \
  X(0x34, Save, "save", Save)                        \
  X(0x35, VehicleKind, "vehicle-kind", Number)       \
  X(0x36, ClearVehicles, "clear-vehicles", Number)

// kOpMessage, kOpChoices, ...
enum EventOpcode : int32_t {
#define KV_EVENT_OPCODE(op, id, name, args) kOp##id = (op),
  KV_EVENT_COMMANDS(KV_EVENT_OPCODE)
#undef KV_EVENT_OPCODE
};

// Opcodes run from 0 up to below this; those without a row (7, 8, 9, 0x19
// and anything unknown) do nothing.
constexpr int32_t kEventOpcodeLimit = 0x37;

// The battle command (0x04) fights party a, or a + (r mod span) for a random
// r when span is not 0: span = b - a + 1, the remainder truncating.
// Safe form: a last party of 0 stands for the first, as the command's b
// says; the draw alone would take parties a .. 2a - 2, which are not there.
constexpr int64_t BattlePartySpan(int32_t a, int32_t b) {
  return b == 0 || b == a ? 0 : int64_t{b} - a + 1;
}

struct EventCommandInfo {
  int32_t opcode;
  std::string_view name;
  EventArgs args;
};

inline constexpr EventCommandInfo kEventCommands[] = {
#define KV_EVENT_ROW(op, id, name, args) {op, name, EventArgs::args},
    KV_EVENT_COMMANDS(KV_EVENT_ROW)
#undef KV_EVENT_ROW
};

// The row of an opcode or of a source name; null when there is none.
constexpr const EventCommandInfo* FindEventCommand(int32_t opcode) {
  for (const EventCommandInfo& c : kEventCommands)
    if (c.opcode == opcode) return &c;
  return nullptr;
}
constexpr const EventCommandInfo* FindEventCommand(std::string_view name) {
  for (const EventCommandInfo& c : kEventCommands)
    if (c.name == name) return &c;
  return nullptr;
}

// The identifier is the source name in one word: "end-choices", EndChoices.
constexpr bool SameName(std::string_view id, std::string_view name) {
  size_t i = 0;
  bool upper = true;
  for (char c : name) {
    if (c == '-') {
      upper = true;
      continue;
    }
    const char want = upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (i >= id.size() || id[i++] != want) return false;
    upper = false;
  }
  return i == id.size();
}
#define KV_EVENT_SAME_NAME(op, id, name, args) \
  static_assert(SameName(#id, name), "the identifier of " name " spells its name");
KV_EVENT_COMMANDS(KV_EVENT_SAME_NAME)
#undef KV_EVENT_SAME_NAME

constexpr bool EventTableIsSound() {
  for (const EventCommandInfo& c : kEventCommands) {
    if (c.opcode < 0 || c.opcode >= kEventOpcodeLimit) return false;
    if (FindEventCommand(c.opcode) != &c || FindEventCommand(c.name) != &c) return false;
  }
  return true;
}
static_assert(EventTableIsSound(), "each command has one opcode below the limit and one name");

}  // namespace data
