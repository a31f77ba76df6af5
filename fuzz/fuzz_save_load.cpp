// Saved games put into a running field: whatever the file holds besides the
// few values a load checks (the map, the party size and heroes, the records'
// hero numbers, the leader's cell), loading it, entering its map and running
// the world never reaches outside a table, and the loaded world saves into a
// file that loads again.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "game/data/SaveFile.h"
#include "game/field/Field.h"
#include "game/menu/SaveGame.h"
#include "tests/field/QuietServices.h"

namespace {

const game::GameData& Game() {
  static const game::GameData data = [] {
    game::GameData d;
    d.gameFolder = "/nonexistent/kivora-fuzz-game";
    auto add = [&](uint32_t n, uint32_t kind, int w, int h) {
      data::MapRecord m;
      m.number = n;
      m.kind = kind;
      m.width = static_cast<uint16_t>(w);
      m.height = static_cast<uint16_t>(h);
      m.cells.assign(static_cast<size_t>(w) * h, (n << 16) | 3u);
      d.project.maps.push_back(m);
    };
    add(1, data::kMapBounded, 12, 9);
    add(2, data::kMapLooping, 5, 7);
    d.project.RebuildMapTable();
    for (size_t t = 0; t < 14; ++t) d.tileAttributes.terrain[t] = static_cast<uint8_t>(t);
    return d;
  }();
  return data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  data::SaveData save;
  if (!data::ReadSaveFile(std::span(bytes, size), save).ok()) return 0;
  const game::GameData& data = Game();
  menu::CheckSave(save, data);  // any file: an answer, no fault
  // Make the checked values acceptable and leave everything else as it came.
  save.currentMap = 1 + static_cast<int32_t>(static_cast<uint32_t>(save.currentMap) % 2);
  const data::MapRecord& map = data.project.Map(static_cast<uint32_t>(save.currentMap));
  save.partySize = static_cast<int32_t>(static_cast<uint32_t>(save.partySize) % 9);
  for (uint8_t& h : save.walkerHeroes) h &= 7;
  for (data::Battler& m : save.party.members) m.heroNumber &= 7;
  if (save.riding && !save.characters[0]) save.riding = 0;
  for (data::SavedCharacter* c : {&save.walkers[save.partySize > 0 ? save.walkerHeroes[0] : 0],
                                  save.characters[0] ? &save.characters[0]->base : nullptr}) {
    if (!c) continue;
    c->x = static_cast<int32_t>(static_cast<uint32_t>(c->x) % map.width);
    c->y = static_cast<int32_t>(static_cast<uint32_t>(c->y) % map.height);
  }
  if (menu::CheckSave(save, data) != menu::SaveProblem::None) std::abort();

  game::GameState state;
  fieldtest::QuietServices services;
  field::Field f(state, data, services);
  f.PlacePartyAtStart();
  f.EnterMap(2, 0, 0);
  menu::SaveWorld world{state, data, f};
  menu::ApplySave(save, world);
  if (!menu::EnterSavedMap(save, f)) std::abort();
  for (int i = 0; i < 40; ++i) {
    state.run.tickInterrupted = false;
    f.Tick();
    f.FinishPendingVehicleAction();
    f.ClearPendingVehicleAction();
    if (state.pagesDirty) {
      state.pagesDirty = false;
      f.ReselectAllPages();
    }
  }
  data::SaveData again;
  if (!data::ReadSaveFile(data::WriteSaveFile(menu::CaptureSave(world)), again).ok()) std::abort();
  if (f.CurrentMap() == save.currentMap && menu::CheckSave(again, data) != menu::SaveProblem::None)
    std::abort();
  return 0;
}
