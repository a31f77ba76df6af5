// The event interpreter: runs one page of a loaded event from a command
// index until it ends, suspends for a movement, leaves the map or the game
// stops, executing each command on the game state, the field, the windows
// and the audio. The field loads the event and picks the page; the game
// window owns one Interpreter and hands the field's runs to RunScript.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/EventFile.h"
#include "game/events/EventCommand.h"
#include "game/events/EventWorld.h"
#include "game/events/MessageWindow.h"
#include "game/events/Shop.h"
#include "game/field/MapCharacter.h"
#include "game/state/GameState.h"

namespace platform {
class Json;
}

namespace events {

// What ExecuteCommand tells the runner.
constexpr int kGoOn = 0;
constexpr int kLeaveCase = -1;  // skip to the end of the choice block

class Interpreter {
 public:
  explicit Interpreter(const EventWorld& world);

  // Runs page `page` of event `eventNumber` (loaded as `file`) from `index`
  // with its character (or none), then closes the message window.
  game::ScriptEnd RunScript(const data::EventFile& file, int eventNumber, int page, int index,
                            field::EventCharacter* character);

  // One command: kGoOn, kLeaveCase, or n >= 1 to jump to the case labelled n.
  // The character becomes null when the command took it away.
  int ExecuteCommand(const EventCommand& command, field::EventCharacter*& character);

  MessageWindow& Messages() { return messages_; }
  const MessageWindow& Messages() const { return messages_; }
  // The system music table as the scripts have changed it: the music's own,
  // or without music a copy of the project's.
  const SystemMusicTable& SystemMusic() const;
  bool NoEscape() const { return noEscape_; }
  // The sound system is made again around a movie: the new one comes here.
  void SetSoundSystem(audio::SoundSystem* sounds) { world_.sounds = sounds; }

  // What scripts asked of the game outside the interpreter, one line each
  // ("battle 2 no-escape=1", "picture pic.bmp 2", names in UTF-8).
  const std::vector<std::string>& Requests() const { return requests_; }

  // The events' part of the state dump: messages, choices, the requests and
  // the interpreter's own values.
  void FillState(platform::Json& state) const;

 private:
  std::string_view Text(int32_t n) const;
  data::Bytes Route(int32_t n) const;
  void CloseMessage() { messages_.Close(true); }
  void Request(std::string line) { requests_.push_back(std::move(line)); }
  // One log line for a command that names what the game lacks.
  void LogMissing(const std::string& what) const;
  // True (with a log line) when the game folder lacks the file a command names.
  bool GameFileMissing(std::string_view name, const char* what) const;
  void RedrawCharacters();
  void CancelSuspension();
  // The party walkers, or the ridden vehicle alone.
  template <typename Fn>
  void ForPartyWalkers(Fn&& fn);
  int ChangePoints(const EventCommand& cmd, bool hp);

  // One handler per row of the command table: CmdMessage, CmdChoices, ...
  using Handler = int (Interpreter::*)(const EventCommand&, field::EventCharacter*&);
  using HandlerTable = std::array<Handler, data::kEventOpcodeLimit>;
  static const HandlerTable& Handlers();
#define KV_EVENT_HANDLER(op, id, name, args) \
  int Cmd##id(const EventCommand& cmd, field::EventCharacter*& character);
  KV_EVENT_COMMANDS(KV_EVENT_HANDLER)
#undef KV_EVENT_HANDLER

  EventWorld world_;
  MessageWindow messages_;
  Shop shop_;
  SystemMusicTable systemMusic_;
  bool noEscape_ = false;
  std::vector<std::string> requests_;

  // The run under way.
  const data::EventFile* file_ = nullptr;
  int event_ = -1;
  int page_ = 0;
  int at_ = 0;  // the command being run
  int nextOpcode_ = 0;
  bool suspend_ = false;
  bool leftMap_ = false;
  bool battleLost_ = false;
  // Vehicles that 0x36 took off the field: the field may still hold the
  // script's character until the run has ended, so they go at the next run.
  std::vector<std::unique_ptr<field::EventCharacter>> removed_;
};

}  // namespace events
