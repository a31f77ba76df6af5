// One battle round on the screen, headless: eight enemies each lunge and are
// hit (blinked), then a group magic animation plays over all of them. The
// counter gives the time per presented frame; a run that presents no frame
// or has no enemy picture to draw fails.
// Run: build/bench/battle_bench [demo game folder]
#include <benchmark/benchmark.h>

#include "bench/BenchWork.h"
#include "bench/NullScreenDevice.h"
#include "game/battle/Scene.h"
#include "game/common/Random.h"
#include "game/graphics/Screen.h"
#include "game/state/GameDataLoad.h"

namespace {

using CountingDevice = bench::NullScreenDevice;

struct NoSounds : battle::SceneSounds {
  void PlaySound(std::string_view) override {}
};

std::string gDemoFolder = std::string(KIVORA_BINARY_DIR) + "/demo-game";

void BM_BattleRound(benchmark::State& state) {
  data::DatabaseTables tables;
  if (!game::LoadDatabases(gDemoFolder, tables)) {
    bench::Fail(state, "no databases in " + gDemoFolder);
    return;
  }
  CountingDevice device;
  graphics::Screen screen(nullptr, false, 640, 480, device);
  battle::BattleState b;
  b.party.background = 0;
  b.party.count = 8;
  b.enemyCount = 8;
  for (int s = 0; s < 8; ++s) {
    b.party.slots[static_cast<size_t>(s)] = {s % 3, 10 + 76 * s, 120 + 40 * (s % 2)};
    b.enemies[static_cast<size_t>(s)].hp = 100;
  }
  NoSounds sounds;
  battle::BattleScene scene(screen, gDemoFolder, b, sounds);
  if (!scene.Load(tables) || device.messages > 0) {
    bench::Fail(state, "the demo's battle pictures cannot be loaded");
    return;
  }
  device.frames = 0;
  for (auto _ : state) {
    for (int s = 0; s < 8; ++s) {
      scene.LungeEnemy(s, 0);
      scene.BlinkEnemy((s + 3) % 8);
      scene.LungeEnemy(s, 1);
    }
    scene.PlayAnimation(24, -1);  // the group magic: ten effects over the standing enemies
  }
  if (device.messages > 0) bench::Fail(state, "an animation strip is missing");
  // The enemies the round drew: those with a picture on the screen.
  int enemies = 0;
  for (int s = 0; s < 8; ++s) enemies += !scene.EnemyRect(s).Empty();
  bench::CountWork(state, "enemies_drawn", enemies, 0);
  bench::CountWork(state, "frames", static_cast<double>(device.frames));
  state.counters["time_per_frame"] =
      benchmark::Counter(static_cast<double>(device.frames),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BattleRound)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && argv[1][0] != '-') {
    gDemoFolder = argv[1];
    --argc;
    ++argv;
  }
  return bench::RunBenchmarks(&argc, argv);
}
