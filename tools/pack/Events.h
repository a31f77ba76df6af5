// Event sources (events/eNNNNN.txt) and event files ("eve%05d.dat"): the
// compiler of one source and the decompiler of one file, side by side so the
// two always agree on the names of the page settings and commands.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/data/Database.h"
#include "game/data/EventFile.h"
#include "game/data/ProjectFile.h"
#include "tools/pack/SourceText.h"

namespace pack {

struct CompiledEvent {
  std::string output;  // the file name in the game folder
  Bytes bytes;
  // Where each page's records came from ("events/e00012.txt:7"), and whether
  // the statement named its command (false for `cmd`).
  struct Origin {
    std::string where;
    bool byName = false;
  };
  std::array<std::vector<Origin>, data::kPageCount> origins;
};

// What a game holds that event commands name; a part left out is not checked.
struct GameIndex {
  const data::ProjectFile* project = nullptr;     // maps
  const data::EnemyPartyFile* parties = nullptr;  // enemy parties
  const data::ItemFile* items = nullptr;          // the shops' goods
  std::function<bool(std::string_view)> hasFile;  // a file name as a command gives it (CP932)
};

// A command that names something the game lacks. `fatal` when the command
// could then do nothing at all.
struct ReferenceProblem {
  int page = 0;
  size_t index = 0;
  bool fatal = false;
  std::string message;
};
std::vector<ReferenceProblem> CheckEventReferences(const data::EventFile& e, const GameIndex& g);

// Compiles one event source. `number` gives the default file name. Throws
// SourceError naming the file and line.
CompiledEvent CompileEventSource(SourceFile& f, int number);

// The source of an event file, or nullopt when the file is damaged in a way
// a source cannot describe (then it is kept as raw bytes). The text is
// checked: it compiles back into exactly these bytes.
// Records listed in `keepRaw` (page, index) are written as `cmd` even when a
// name would do, so that a name's checks do not refuse what the game holds.
std::optional<std::string> EventSourceText(std::span<const uint8_t> bytes,
                                           const std::string& fileName, int number,
                                           const std::set<std::pair<int, size_t>>& keepRaw = {});

// The event number an event source's name gives ("e00012.txt" -> 12).
bool EventSourceNumber(const std::string& fileName, int& number);
// The event number of an event file's name ("eve00012.dat" -> 12, any case).
bool EventFileNumber(const std::string& fileName, int& number);

}  // namespace pack
