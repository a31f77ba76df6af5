// kivora-pack: compiles a game source folder (UTF-8 text under version
// control) into a game folder the player runs.
//
// The source folder:
//   game.txt          system settings, music table, heroes, starting items, start
//   maps/NNN.txt      one map each: header fields, then the tile and event grids
//   tilesets/*.txt    terrain kinds of a tile set's 256 tiles (its .ATR file)
//   db/monsters.txt   CHARA.DAT      db/items.txt   ITEM.DAT
//   db/magic.txt      MAGIC.DAT      db/parties.txt EPARTY.DAT
//   db/pictures.txt   MONSTPIC.DAT (pictures named from art/)
//   strings.txt       strings.dat (entries that replace the built-in texts)
//   art/*.txt         picture recipes, each written as an 8-bit bitmap
//   art/*.bmp         bitmaps copied as they are
//   files/            copied into the game folder unchanged
//   sound/            note lists and wave recipes (MIDI and WAV files)
//   events/eNNNNN.txt one event each: pages, commands, texts, routes
//   saves/NAME.txt    a saved game (NAME.sav)
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/pack/SourceText.h"

namespace pack {

struct CompileResult {
  bool ok = false;
  std::string error;                    // "file:line: message" when not ok
  std::vector<std::string> warnings;    // things the game will notice
  std::vector<std::string> written;     // files written, relative to the game folder
  std::vector<std::string> musicFiles;  // wave and MIDI files the music table names (Shift-JIS)
};

// Compiles everything in memory first; the game folder is written only when
// the whole source compiled, so a mistake never leaves half a game behind.
CompileResult CompileGame(const std::string& sourceDir, const std::string& gameDir);

// One saved game: a save source file (see SaveSource.h) into a .sav file.
CompileResult CompileSaveFile(const std::string& sourceFile, const std::string& saveFile);

// The same, into memory: file name in the game folder -> contents. Files
// already in gameDir (when given) count as present for what events name.
bool CompileToMemory(const std::string& sourceDir, std::map<std::string, Bytes>& files,
                     CompileResult& result, const std::string& gameDir = "");

}  // namespace pack
