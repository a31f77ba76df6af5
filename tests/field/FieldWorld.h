// A small world for the field's tests: a project with maps built in memory,
// terrain per tile, enemy parties, a party of walkers, event files written
// into a temporary game folder, and helpers that run main-loop passes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/data/EventFile.h"
#include "game/field/Field.h"
#include "platform/Files.h"
#include "platform/Keys.h"

namespace fieldtest {

// Terrain kinds of the test tile numbers: tile t has terrain t for t < 14.
constexpr int kGrass = 0;
constexpr int kSnow = 2;
constexpr int kShallows = 4;
constexpr int kWall = 9;
constexpr int kCounter = 13;

// The field's services as a test sees them: each request is recorded, and
// a script runs the test's stand-in for the interpreter.
struct RecordingServices : field::FieldServices {
  int closeAll = 0, closeAllWithReset = 0, closeMessage = 0;
  std::vector<int> battles;
  std::vector<std::string> battleMessages;
  std::vector<int> vehicleMusic;
  std::function<void(const field::EventFile&, int page, int index, field::EventCharacter*)> script;
  game::ScriptEnd scriptEnd = game::ScriptEnd::Finished;
  // The game's state, for what a reset does to it as the game window would.
  game::GameState* state = nullptr;

  void CloseAllWindows(bool reset) override {
    ++closeAll;
    if (!reset) return;
    ++closeAllWithReset;
    if (state) {
      state->input.menuRequest = false;
      state->input.drag.autoWalk = false;
      state->input.drag.direction = 5;
    }
  }
  void CloseMessageWindow() override { ++closeMessage; }
  void FlushInput(bool) override {}
  void PlayVehicleMusic(int kind) override { vehicleMusic.push_back(kind); }
  void StartBattle(int party) override { battles.push_back(party); }
  void ShowBattleMessage(const std::string& text) override { battleMessages.push_back(text); }
  game::ScriptEnd RunScript(const field::EventFile& f, int page, int index,
                            field::EventCharacter* c) override {
    if (script) script(f, page, index, c);
    return scriptEnd;
  }
  void EndMouseDrag() override {}
};

struct World {
  game::GameState state;
  game::GameData data;
  RecordingServices services;
  data::ProjectFile& project = data.project;
  data::TileAttributeTable& attributes = data.tileAttributes;
  data::DatabaseTables& databases = data.databases;
  std::string& folder = data.gameFolder;
  std::unique_ptr<field::Field> field;
  std::array<data::Battler, data::kHeroCount>& members = state.party.members;
  int& partySize = state.party.partySize;
  std::array<uint8_t, data::kHeroCount>& order = state.party.order;
  std::array<int16_t, data::kItemCount>& items = state.party.items;
  int32_t& gold = state.party.gold;
  std::array<std::array<int8_t, 5>, data::kHeroCount>& equipment = state.party.equipment;
  bool& tickInterrupted = state.run.tickInterrupted;
  bool& scriptRunning = state.run.scriptRunning;
  bool& firstTick = state.run.firstTickAfterMapEntry;
  bool& defeat = state.run.defeatRequest;
  game::ScreenState& screenState = state.screenState;
  int& quit = state.run.quitRequest;
  // What a script does when it runs (the interpreter's stand-in).
  std::function<void(const field::EventFile&, int page, int index, field::EventCharacter*)>&
      script = services.script;

  World(const World&) = delete;
  World& operator=(const World&) = delete;
  World() {
    services.state = &state;
    partySize = 1;
    order = {0, 1, 2, 3, 4, 5, 6, 7};
    for (int t = 0; t < 14; ++t)
      attributes.terrain[static_cast<size_t>(t)] = static_cast<uint8_t>(t);
    for (auto& e : equipment) e.fill(-1);
    for (int i = 0; i < 8; ++i) {
      members[static_cast<size_t>(i)].heroNumber = static_cast<int8_t>(i);
      members[static_cast<size_t>(i)].hp = 30;
      members[static_cast<size_t>(i)].maxHp = 30;
    }
    static int serial = 0;
    folder = (std::filesystem::temp_directory_path() /
              ("kivora-field-" + std::to_string(::getpid()) + "-" + std::to_string(serial++)))
                 .string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  ~World() { std::filesystem::remove_all(folder); }

  data::MapRecord& AddMap(int number, int w, int h, uint32_t kind = data::kMapBounded,
                          int tile = kGrass) {
    data::MapRecord m;
    m.number = static_cast<uint32_t>(number);
    m.kind = kind;
    m.width = static_cast<uint16_t>(w);
    m.height = static_cast<uint16_t>(h);
    if (kind != data::kMapArea)
      m.cells.assign(static_cast<size_t>(w) * h, static_cast<uint32_t>(tile));
    project.maps.push_back(std::move(m));
    project.RebuildMapTable();
    return *project.FindMap(static_cast<uint32_t>(number));
  }
  data::MapRecord& Map(int number) { return *project.FindMap(static_cast<uint32_t>(number)); }
  void SetTile(int map, int x, int y, int tile) {
    uint32_t& c = Map(map).cells[static_cast<size_t>(y) * Map(map).width + x];
    c = (c & 0xFFFF0000u) | static_cast<uint32_t>(tile);
  }
  void PlaceEvent(int map, int x, int y, int event) {
    uint32_t& c = Map(map).cells[static_cast<size_t>(y) * Map(map).width + x];
    c = (c & 0xFFFF) | (static_cast<uint32_t>(event) << 16);
  }
  // An event file with the given page table (defaults: one shown page 0).
  void WriteEvent(int number, const field::EventPageTable& pages,
                  std::array<field::Bytes, 4> routes = {}) {
    field::EventFile f;
    f.header.pages = pages;
    f.header.pageRoutes = std::move(routes);
    platform::WriteWholeFile(folder + "/" + field::EventFileName(number), field::WriteEventFile(f));
  }

  // Makes the field with the party at (x, y) of map m and enters it.
  bool Start(int m, int x, int y) {
    project.startMap = static_cast<uint32_t>(m);
    project.startX = static_cast<uint32_t>(x);
    project.startY = static_cast<uint32_t>(y);
    field = std::make_unique<field::Field>(state, data, services);
    field->PlacePartyAtStart();
    const bool ok = field->EnterMap(m, x, y);
    screenState = game::ScreenState::FieldShown;
    return ok;
  }
  field::MapCharacter& Leader() { return field->PlayerCharacter(); }

  // One main-loop pass with a tick: input (direction d held, or -1), tick,
  // the pending vehicle action.
  void Pass(int d = -1, int pendingKey = -1) {
    tickInterrupted = false;
    field->ClearPendingVehicleAction();
    field::FieldInput in;
    in.pendingKey = pendingKey;
    in.directionHeld = [d](int dir) { return dir == d; };
    if (!scriptRunning) field->PlayerInput(in);
    if (!tickInterrupted) {
      field->Tick();
      field->FinishPendingVehicleAction();
    }
    if (state.pagesDirty) {
      state.pagesDirty = false;
      field->ReselectAllPages();
    }
  }
  void Passes(int n, int d = -1) {
    for (int i = 0; i < n; ++i) Pass(d);
  }
  // Holds direction d until the leader has finished one step (or turn).
  void Step(int d) {
    int guard = 0;
    do {
      Pass(d);
    } while (Leader().command == field::kNoCommand && ++guard < 4);
    while (Leader().command != field::kNoCommand && ++guard < 64) Pass();
    Pass();  // the drawn frame after the last phase
  }
};

inline field::EventPageTable Pages() { return field::EventPageTable::Defaults(); }

}  // namespace fieldtest
