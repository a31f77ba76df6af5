// Big games: how loading to the title, entering the busiest map and memory
// grow with the number of maps and their size. Each shape is generated
// afresh (bench/BigGame.h) and measured in a child process of its own, so
// that its peak memory is its own. The player itself is run headless to its
// title on the largest shape as well: on the virtual clock the fixed waits
// cost nothing, so its wall time is the loading work alone.
// Run: build/bench/big_game_bench [demo game folder] (KV_KEEP_BIG=1 keeps the
// last generated game in the temporary folder for a look)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BigGame.h"
#include "bench/NullScreenDevice.h"
#include "game/common/Random.h"
#include "game/field/Field.h"
#include "game/graphics/Bitmap.h"
#include "game/graphics/Screen.h"
#include "game/state/GameDataLoad.h"
#include "platform/Files.h"
#include "tests/field/QuietServices.h"

namespace {

using Clock = std::chrono::steady_clock;

using NullDevice = bench::NullScreenDevice;

struct Figures {
  double loadMs = 0;   // project file, system texts, databases
  double enterMs = 0;  // entering the busiest map, its events and sheets
  int events = 0;      // event characters made on entry
  long peakKb = 0;
};

double MsSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// In the child: the work the player does up to the title, then the map entry.
Figures Measure(const std::string& folder) {
  Figures f;
  auto gameData = std::make_unique<game::GameData>();
  game::GameState gameState;
  const Clock::time_point t0 = Clock::now();
  if (!game::LoadProjectFile(folder, "game.rpg", gameData->project)) return f;
  (void)game::LoadSystemText(folder, gameData->texts);
  if (!game::LoadDatabases(folder, gameData->databases)) return f;
  f.loadMs = MsSince(t0);

  gameData->gameFolder = folder;
  NullDevice device;
  graphics::Screen screen(nullptr, false, 640, 480, device);
  graphics::FieldBitmaps bitmaps;
  fieldtest::QuietServices services;
  field::Field field(gameState, *gameData, services);
  field.SetScreen(&screen, &bitmaps);
  gameState.party.partySize = 1;
  gameState.party.order = {0, 1, 2, 3, 4, 5, 6, 7};
  for (auto& m : gameState.party.members) m.hp = 10;
  const data::MapRecord& map = gameData->project.Map(1);
  const Clock::time_point t1 = Clock::now();
  std::array<std::string, 4> names;
  for (size_t i = 0; i < 4; ++i) names[i] = map.tileSetNames[i].text;
  game::LoadTileAttributes(folder, map, gameData->tileAttributes);
  if (!graphics::LoadSheets(screen, bitmaps, folder, names)) return f;
  field.PlacePartyAtStart();
  if (!field.EnterMap(1, 1, 1)) return f;
  field.ShowField();
  f.enterMs = MsSince(t1);
  f.events = static_cast<int>(field.Events().size());
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  f.peakKb = use.ru_maxrss;
  return f;
}

// A fresh program for each shape: a forked child would inherit the peak
// memory of the generator that ran before it.
Figures MeasureInChild(const std::string& self, const std::string& folder) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], 1);
    execl(self.c_str(), self.c_str(), "--measure", folder.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  Figures f;
  if (read(fds[0], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) f = {};
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return f;
}

// The player run headless to its title (the title menu is up after the two
// opening pictures): wall time and peak memory of the whole process.
bool RunPlayer(const std::string& player, const std::string& folder, double& ms, long& peakKb) {
  const Clock::time_point t0 = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", 1);
    dup2(null, 1);
    dup2(null, 2);
    execl(player.c_str(), player.c_str(), "--headless", "--until", "12000", folder.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage use{};
  if (wait4(pid, &status, 0, &use) != pid) return false;
  ms = MsSince(t0);
  peakKb = use.ru_maxrss;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--measure") {
    const Figures f = Measure(argv[2]);
    return write(1, &f, sizeof f) == static_cast<ssize_t>(sizeof f) ? 0 : 1;
  }
  std::string demo = std::string(KIVORA_BINARY_DIR) + "/demo-game";
  if (argc > 1) demo = argv[1];
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string root =
      (std::filesystem::temp_directory_path() / ("kivora-big-" + std::to_string(getpid())))
          .string();
  struct Row {
    bigbench::BigGameShape shape;
    size_t bytes = 0;
    Figures f;
  };
  std::vector<Row> rows;
  // Growth with the number of maps, then with their size.
  for (int maps : {62, 124, 249, 499}) rows.push_back({{maps, 64}, 0, {}});
  for (int side : {32, 128, 256}) rows.push_back({{499, side}, 0, {}});
  int work = 0;
  std::printf("%-6s %-6s %-10s %-10s %-10s %-8s %-8s\n", "maps", "side", "cells", "file MB",
              "load ms", "enter ms", "peak MB");
  for (Row& r : rows) {
    const std::string folder = root + "/game";
    r.bytes = bigbench::WriteBigGame(demo, folder, r.shape);
    if (r.bytes == 0) {
      std::fprintf(stderr, "big_game_bench: cannot generate a game from %s\n", demo.c_str());
      return 1;
    }
    // The fastest of three runs: one run on a busy machine can be slowed
    // by others' work, which would look like growth that is not linear.
    r.f = MeasureInChild(self, folder);
    for (int again = 0; again < 2; ++again) {
      const Figures f = MeasureInChild(self, folder);
      if (f.events == 0) continue;
      r.f.loadMs = std::min(r.f.loadMs, f.loadMs);
      r.f.enterMs = std::min(r.f.enterMs, f.enterMs);
    }
    work += r.f.events;
    const double cells = static_cast<double>(r.shape.maps) * r.shape.side * r.shape.side;
    std::printf("%-6d %-6d %-10.0f %-10.1f %-10.1f %-8.2f %-8.1f\n", r.shape.maps, r.shape.side,
                cells, r.bytes / 1e6, r.f.loadMs, r.f.enterMs, r.f.peakKb / 1024.0);
  }
  // Growth per map and per million cells between the smallest and largest.
  auto per = [](const Row& a, const Row& b, double da) { return (b.f.loadMs - a.f.loadMs) / da; };
  std::printf("load growth: %.3f ms per map (64x64), %.2f ms per million cells\n",
              per(rows[0], rows[3], 499 - 62),
              per(rows[4], rows[6], 499.0 * (256 * 256 - 32 * 32) / 1e6));
  std::printf(
      "memory growth: %.1f MB per million cells\n",
      (rows[6].f.peakKb - rows[4].f.peakKb) / 1024.0 / (499.0 * (256 * 256 - 32 * 32) / 1e6));
  const std::string player = std::string(KIVORA_BINARY_DIR) + "/game/app/kivora";
  double ms = 0;
  long peak = 0;
  if (access(player.c_str(), X_OK) == 0) {
    const std::string folder = root + "/game";
    bigbench::WriteBigGame(demo, folder, {499, 128});
    if (RunPlayer(player, folder, ms, peak))
      std::printf("player to the title (499 maps of 128x128): %.0f ms wall, peak %.1f MB\n", ms,
                  peak / 1024.0);
    else
      std::printf("player to the title: the run failed\n");
  }
  std::error_code ec;
  if (!std::getenv("KV_KEEP_BIG")) std::filesystem::remove_all(root, ec);
  std::printf("work: %d event characters made on map entry\n", work);
  if (work == 0) {
    std::fprintf(stderr, "big_game_bench: no work was measured\n");
    return 1;
  }
  return 0;
}
