// Event sources (events/eNNNNN.txt) and event files ("eve%05d.dat"): the
// compiler of one source and the decompiler of one file, side by side so the
// two always agree on the names of the page settings and commands.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "tools/pack/SourceText.h"

namespace pack {

struct CompiledEvent {
  std::string output;  // the file name in the game folder
  Bytes bytes;
};

// Compiles one event source. `number` gives the default file name. Throws
// SourceError naming the file and line.
CompiledEvent CompileEventSource(SourceFile& f, int number);

// The source of an event file, or nullopt when the file is damaged in a way
// a source cannot describe (then it is kept as raw bytes). The text is
// checked: it compiles back into exactly these bytes.
std::optional<std::string> EventSourceText(std::span<const uint8_t> bytes,
                                           const std::string& fileName, int number);

// The event number an event source's name gives ("e00012.txt" -> 12).
bool EventSourceNumber(const std::string& fileName, int& number);
// The event number of an event file's name ("eve00012.dat" -> 12, any case).
bool EventFileNumber(const std::string& fileName, int& number);

}  // namespace pack
