// Ticks per second of the field, drawing included: the demo game's largest
// map with 50 event characters walking at random while the leader walks.
// Each tick starts as a main-loop pass does, with the pass interrupt clear;
// the frames presented and the steps walked are counted, and a run whose
// ticks present no frame or walk no step fails.
// Run: build/bench/field_bench [demo game folder]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "bench/BenchWork.h"
#include "bench/NullScreenDevice.h"
#include "game/common/Random.h"
#include "game/field/Field.h"
#include "game/graphics/Bitmap.h"
#include "game/graphics/Screen.h"
#include "game/state/GameDataLoad.h"
#include "platform/Files.h"
#include "tests/field/QuietServices.h"

namespace {

using NullDevice = bench::NullScreenDevice;

std::string gDemoFolder = std::string(KIVORA_BINARY_DIR) + "/demo-game";

void BM_FieldTick(benchmark::State& state) {
  game::GameData gameData;
  game::GameState gameState;
  data::ProjectFile& project = gameData.project;
  std::vector<std::string> rpg = platform::ListFolder(gDemoFolder, "*.rpg");
  if (rpg.empty()) {
    bench::Fail(state, "no game in " + gDemoFolder);
    return;
  }
  game::LoadProjectFile(gDemoFolder, rpg.back(), project);
  // The largest map that can be entered.
  int best = -1;
  size_t bestCells = 0;
  for (uint32_t m = 0; m < data::kMapCount; ++m) {
    const data::MapRecord& r = project.Map(m);
    if (!project.MapExists(m) || r.IsArea()) continue;
    const size_t cells = size_t{r.width} * r.height;
    if (cells > bestCells) best = static_cast<int>(m), bestCells = cells;
  }
  if (best < 0) {
    bench::Fail(state, "the game has no map");
    return;
  }
  data::MapRecord& map = *project.FindMap(static_cast<uint32_t>(best));
  map.DecodeCells();  // the benchmark places its walkers in the cells
  data::TileAttributeTable& attributes = gameData.tileAttributes;
  game::LoadTileAttributes(gDemoFolder, map, attributes);
  // Every cell walkable, so the walkers keep moving.
  for (uint8_t& t : attributes.terrain) t = 0;

  // 50 random walkers in and around the leader's view, from event files of
  // a folder of our own.
  const std::string folder =
      (std::filesystem::temp_directory_path() / ("kivora-bench-" + std::to_string(getpid())))
          .string();
  std::filesystem::create_directories(folder);
  field::EventFile walker;
  walker.header.pages = field::EventPageTable::Defaults();
  walker.header.pages.SetMovement(0, field::kMoveRandom);
  walker.header.pages.SetGraphic(0, 4);
  for (auto& c : map.cells) c &= 0xFFFF;
  const int cx = map.width / 2, cy = map.height / 2;
  for (int i = 0; i < 50; ++i) {
    walker.header.pages.SetSpeed(0, 1 + i % 3);
    platform::WriteWholeFile(folder + "/" + field::EventFileName(100 + i),
                             field::WriteEventFile(walker));
    const int x = (cx - 9 + (i % 10) * 2 + map.width) % map.width;
    const int y = (cy - 6 + (i / 10) * 3 + map.height) % map.height;
    map.cells[static_cast<size_t>(y) * map.width + x] |= static_cast<uint32_t>(100 + i) << 16;
  }
  project.startMap = static_cast<uint32_t>(best);

  NullDevice device;
  graphics::Screen screen(nullptr, false, 640, 480, device);
  graphics::FieldBitmaps bitmaps;
  std::array<std::string, 4> names;
  for (size_t i = 0; i < 4; ++i) names[i] = map.tileSetNames[i].text;
  if (!graphics::LoadSheets(screen, bitmaps, gDemoFolder, names)) {
    bench::Fail(state, "the demo game's sheets cannot be loaded");
    return;
  }
  gameData.gameFolder = folder;
  fieldtest::QuietServices services;
  field::Field f(gameState, gameData, services);
  f.SetScreen(&screen, &bitmaps);
  for (auto& m : gameState.party.members) m.hp = 10;
  gameState.party.partySize = 3;
  gameState.party.order = {0, 1, 2, 3, 4, 5, 6, 7};
  project.startX = static_cast<uint32_t>(cx);
  project.startY = static_cast<uint32_t>(cy);
  f.PlacePartyAtStart();
  f.EnterMap(best, cx, cy);
  f.ShowField();
  game::Random::Seed(1);

  int direction = 1;
  field::FieldInput in;
  in.directionHeld = [&direction](int d) { return d == direction; };
  // Where each character stood after the last tick: a change is a step.
  std::vector<std::pair<int, int>> places;
  auto countSteps = [&f, &places]() {
    int64_t steps = 0;
    size_t k = 0;
    auto at = [&](const field::MapCharacter& c) {
      const std::pair<int, int> now{c.x, c.y};
      if (k == places.size()) {
        places.push_back(now);
      } else if (places[k] != now) {
        places[k] = now;
        ++steps;
      }
      ++k;
    };
    at(f.PlayerCharacter());
    for (const auto& e : f.Events()) at(*e);
    return steps;
  };
  countSteps();
  int64_t frames = 0, steps = 0;
  uint64_t n = 0;
  for (auto _ : state) {
    // As the main loop starts each pass: what interrupted the last one (the
    // map entry, a script) is over.
    gameState.run.tickInterrupted = false;
    f.ClearPendingVehicleAction();
    // The leader walks a square so the view scrolls every way.
    if (++n % 200 == 0) direction = (direction + 1) % 4;
    f.PlayerInput(in);
    const int64_t presentsBefore = device.presents;
    f.Tick();
    if (device.presents != presentsBefore) ++frames;  // the tick drew and presented the field
    f.FinishPendingVehicleAction();
    if (gameState.pagesDirty) {
      gameState.pagesDirty = false;
      f.ReselectAllPages();
    }
    steps += countSteps();
    benchmark::DoNotOptimize(screen.BackBuffer().At(320, 240));
  }
  state.counters["ticks_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["events"] = static_cast<double>(f.Events().size());
  state.counters["map_cells"] = static_cast<double>(bestCells);
  // Every tick draws the field (one in two at least); of 51 walkers one
  // finishes a step far more often than every 64 ticks.
  bench::CountWork(state, "frames", static_cast<double>(frames), 2);
  bench::CountWork(state, "steps", static_cast<double>(steps), 64);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FieldTick)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && argv[1][0] != '-') {
    gDemoFolder = argv[1];
    --argc;
    ++argv;
  }
  return bench::RunBenchmarks(&argc, argv);
}
