// A player on a machine without a sound card hears that the game plays
// silently in one line, without the sound library's own error lines. Runs
// the player in SDL's offscreen window with ALSA pointed at a card that does
// not exist (skipped where a sound server answers anyway).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(NoSoundCard, OneLineSaysTheGamePlaysSilently) {
  const std::string player = KIVORA_BINARY_DIR "/game/app/kivora";
  const std::string demo = KIVORA_BINARY_DIR "/demo-game";
  if (!fs::exists(player) || !fs::exists(demo + "/game.rpg")) GTEST_SKIP() << "not built";
  char pattern[] = "/tmp/kv-no-sound-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string home = pattern;
  const std::string err = home + "/stderr.txt";
  std::vector<std::string> env{"XDG_CONFIG_HOME=" + home, "SDL_VIDEODRIVER=offscreen",
                               "SDL_AUDIODRIVER=alsa", "ALSA_CARD=kivora-no-such-card",
                               "PATH=/usr/bin:/bin",
                               // A real desktop session: see kivora_x_session_test.
                               "ASAN_OPTIONS=detect_leaks=0"};
  std::vector<std::string> args{player, "--window", demo};
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, player.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  // The sound device is looked for at start; the title follows.
  for (int i = 0; i < 60 && ReadAll(err).find("silently") == std::string::npos; ++i)
    std::this_thread::sleep_for(50ms);
  std::this_thread::sleep_for(300ms);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  const std::string text = ReadAll(err);
  std::error_code ec;
  fs::remove_all(home, ec);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
  if (text.find("silently") == std::string::npos) GTEST_SKIP() << "a sound device opened";
  EXPECT_EQ(text.find("ALSA lib"), std::string::npos) << text;
  size_t lines = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find("silently") != std::string::npos) {
      ++lines;
      EXPECT_EQ(line.rfind("kivora: no sound device (", 0), 0u) << line;
    }
  EXPECT_EQ(lines, 1u) << text;
}

}  // namespace
