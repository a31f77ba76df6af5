/*
 * Builds a large game by using a small one as a pattern: the demo's media files are copied, then
 * one start map from its project is stamped out over the requested number of maps. The events in
 * map 1 and the event files written later share one numbering that starts at 100, so the two steps
 * must stay in agreement. Databases and pictures come last, and the byte counts add up to the
 * return value.
 */
#include "bench/BigGame.h"

#include <filesystem>

#include "game/data/Database.h"
#include "game/data/EventFile.h"
#include "game/data/MonsterPicture.h"
#include "game/data/ProjectFile.h"
#include "platform/Files.h"

namespace fs = std::filesystem;

namespace bigbench {

namespace {

// A failed write adds 0 to the total and does not stop the generation.
size_t Put(const std::string& path, const data::Bytes& bytes) {
  return platform::WriteWholeFile(path, bytes) ? bytes.size() : 0;
}

}  // namespace

size_t WriteBigGame(const std::string& demoFolder, const std::string& folder,
                    const BigGameShape& shape) {
  std::error_code ec;
  // Everything in folder is deleted before the demo is read, so the two folders must differ.
  fs::remove_all(folder, ec);
  fs::create_directories(folder, ec);
  if (ec) return 0;
  // The demo's bitmaps, tile sets and sounds; its data files are replaced.
  size_t written = 0;
  for (const auto& e : fs::directory_iterator(demoFolder, ec)) {
    const std::string ext = e.path().extension().string();
    if (ext == ".bmp" || ext == ".BMP" || ext == ".ATR" || ext == ".mid" || ext == ".wav") {
      fs::copy(e.path(), fs::path(folder) / e.path().filename(), ec);
      written += fs::file_size(e.path(), ec);
    }
  }
  std::vector<std::string> rpg = platform::ListFolder(demoFolder, "*.rpg");
  std::optional<data::Bytes> demoProject =
      rpg.empty() ? std::nullopt : platform::ReadWholeFile(demoFolder + "/" + rpg.back());
  // Giving up here or below returns 0 even though copied media files already lie in folder.
  if (!demoProject) return 0;
  data::ProjectFile project;
  (void)data::ReadProjectFile(*demoProject, project);
  const data::MapRecord* start = project.FindMap(project.startMap);
  if (!start || start->IsArea()) return 0;
  // A copy, because project.maps is cleared before the model is used.
  const data::MapRecord model = *start;

  // Every map slot: the model's tile sets, its tiles repeated over the size.
  project.maps.clear();
  // At least one map is needed: the first becomes the start map.
  for (int m = 1; m <= shape.maps; ++m) {
    data::MapRecord map = model;
    map.number = static_cast<uint32_t>(m);
    map.name.Set("MAP" + std::to_string(m));
    map.kind = data::kMapBounded;
    map.width = map.height = static_cast<uint16_t>(shape.side);
    // Stored layers and tree links copied from the model do not describe the new map.
    map.storedTileLayer.reset();
    map.storedEventLayer.reset();
    map.firstChild = map.nextSibling = 0;
    map.cells.assign(static_cast<size_t>(shape.side) * shape.side, 0);
    // The model repeats by remainder: with a model 20 cells wide, column 25 takes the tile of
    // column 5.
    for (int y = 0; y < shape.side; ++y)
      for (int x = 0; x < shape.side; ++x)
        map.cells[static_cast<size_t>(y) * shape.side + x] =
            model.TileAt(x % model.width, y % model.height);
    project.maps.push_back(std::move(map));
  }
  // The busiest map, the start map: events on every other cell of its rows.
  data::MapRecord& busiest = project.maps.front();
  for (int i = 0; i < shape.busiestEvents; ++i) {
    // With side 64, event 31 lands at (62, 2) and event 32 at (0, 4). Rows begin at 2, which keeps
    // the start cell (1, 1) free.
    const int x = (i * 2) % shape.side, y = 2 + (i * 2) / shape.side * 2;
    // A small map takes fewer events than asked for: side 32 has room for 240 of 300.
    if (y >= shape.side) break;
    // The event number goes in the upper 16 bits, above the tile. The remainder keeps it among the
    // files written below, so eventFiles must not be 0.
    busiest.cells[static_cast<size_t>(y) * shape.side + x] |=
        static_cast<uint32_t>(100 + i % shape.eventFiles) << 16;
  }
  project.startMap = 1;
  project.startX = 1;
  project.startY = 1;
  project.RebuildMapTable();
  written += Put(folder + "/game.rpg", data::WriteProjectFile(project));

  // Event files: one page, a walker with a message.
  for (int n = 0; n < shape.eventFiles; ++n) {
    data::EventFile ev;
    ev.header.pages = data::EventPageTable::Defaults();
    // Graphics cycle through 4 to 11.
    ev.header.pages.SetGraphic(0, 4 + n % 8);
    data::EventCommandRecord message{};
    message[0] = 0x01;
    ev.commands[0].push_back(message);
    ev.strings.push_back({0, "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd"});
    written += Put(folder + "/" + data::EventFileName(100 + n), data::WriteEventFile(ev));
  }

  // Full databases.
  data::MonsterFile monsters;
  for (size_t i = 0; i < data::kMonsterCount; ++i) {
    monsters.records[i].name.Set("M" + std::to_string(i));
    monsters.records[i].maxHp = 50;
  }
  written += Put(folder + "/CHARA.DAT", data::WriteMonsterFile(monsters));
  data::ItemFile items;
  for (size_t i = 0; i < data::kItemCount; ++i) items.records[i].name.Set("I" + std::to_string(i));
  written += Put(folder + "/ITEM.DAT", data::WriteItemFile(items));
  data::MagicFile magic;
  for (size_t i = 0; i < data::kMagicCount; ++i) magic.records[i].name.Set("S" + std::to_string(i));
  written += Put(folder + "/MAGIC.DAT", data::WriteMagicFile(magic));
  data::EnemyPartyFile parties;
  written += Put(folder + "/EPARTY.DAT", data::WriteEnemyPartyFile(parties));
  data::MonsterPictureFile pictures;
  for (size_t i = 0; i < data::kMonsterPictureSlots; ++i) {
    data::MonsterPicture p;
    p.width = p.height = static_cast<uint16_t>(shape.pictureSide);
    // Side 160 gives 25,600 pixels per picture, all holding the picture's own index.
    p.pixels.assign(static_cast<size_t>(shape.pictureSide) * shape.pictureSide,
                    static_cast<uint8_t>(i));
    pictures.pictures.push_back(std::move(p));
  }
  written += Put(folder + "/MONSTPIC.DAT", data::WriteMonsterPictureFile(pictures));
  return written;
}

}  // namespace bigbench
