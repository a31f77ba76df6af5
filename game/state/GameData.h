// The game's data as loaded at start-up: the project file, the databases,
// the system texts and the tile attributes of the tile sets now loaded. It
// lives as long as the game window; subsystems read it, only loading changes it.
#pragma once

#include <string>

#include "game/data/Database.h"
#include "game/data/ProjectFile.h"
#include "game/data/SystemText.h"
#include "game/data/TileAttributes.h"

namespace game {

struct GameData {
  std::string gameFolder;  // native path of the game folder
  data::ProjectFile project;
  data::SystemText texts;
  data::DatabaseTables databases;
  data::TileAttributeTable tileAttributes;
};

}  // namespace game
