// The --texts forms of kivora-dump and kivora-pack, and the texts/ folder of
// a game source.
#pragma once

#include <string>
#include <vector>

namespace texts {

struct CommandResult {
  bool ok = false;
  std::string error;
  std::vector<std::string> warnings;
};

// kivora-dump --texts GAME_FOLDER FILE.pot|FILE.po
CommandResult ExportTexts(const std::string& gameFolder, const std::string& poFile);
// kivora-pack --texts FILE.po GAME_FOLDER OUT_FOLDER
CommandResult ImportTexts(const std::string& poFile, const std::string& gameFolder,
                          const std::string& outFolder);
// After a game source compiled into gameFolder: the catalogues in its texts/
// folder (*.po in name order) are put into the game in place. Nothing happens
// without such a folder.
CommandResult ApplySourceTexts(const std::string& sourceDir, const std::string& gameFolder);

}  // namespace texts
