// Saved games as readable source: every field of a save file as a named
// statement, so a save can be read, changed by hand, attached to a bug report
// and compiled back into the same bytes.
//
//   map 3
//   slot 0 event=12 map=5 reference=0x10
//   vehicle 0                      # the character record of slot 0
//     x 11  y 4  facing 2 ...      # any MapCharacter field; 0 when left out
//     page 1  resume-index 0  pages hex:...  route hex:0101  page-route 0 hex:03
//   end
//   walker 0 ... end               # the walker of hero 0
//   member 0 ... end               # party member 0 (Battler fields)
//   music walk "field.mid" param1=0xA0032 param2=0xA0
//   raw hex:...                    # a file that does not read whole, as it is
#pragma once

#include <string>
#include <string_view>

#include "game/data/SaveFile.h"
#include "tools/pack/SourceText.h"

namespace pack {

// The source of a save file's bytes. `fileName` (UTF-8), when given, is
// written as the `file` statement that names the compiled file. A file that
// does not read whole is written as `raw` bytes.
std::string SaveSourceText(const Bytes& bytes, std::string_view fileName = {});

struct CompiledSave {
  std::string fileName;  // from the `file` statement; empty when there is none
  Bytes bytes;
};

// Compiles a save source; throws SourceError naming the file and line.
CompiledSave CompileSaveSource(SourceFile& source);

}  // namespace pack
