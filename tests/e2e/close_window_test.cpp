// The player in a real window under X: closing the window at the title and
// answering "Yes" keeps the picture the player was looking at as the exit
// screenshot, not the black of the closing erase.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/PlayerRun.h"
#include "tests/e2e/PngPixels.h"
#include "tests/window/DisplayGiven.h"
#include "tests/window/XSession.h"

namespace {

using namespace std::chrono_literals;

const std::string kDemo = std::string(KIVORA_BINARY_DIR) + "/demo-game";

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  return out;
}

TEST(CloseWindow, AtTheTitleTheExitScreenshotShowsThePicture) {
  KIVORA_SKIP_WITHOUT_DISPLAY();
  if (Shell("command -v xdotool").empty()) GTEST_SKIP() << "no xdotool";
  const std::string folder = e2e::MakeTempFolder("close-title");
  const std::string shot = folder + "/exit.png";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    freopen((folder + "/stderr.txt").c_str(), "w", stderr);
    execl(KIVORA_EXE, KIVORA_EXE, "--window", "--screenshot", shot.c_str(), kDemo.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  const std::string found =
      Shell("timeout 20 xdotool search --sync --pid " + std::to_string(pid) + " 2>/dev/null");
  const unsigned long window = std::strtoul(found.c_str(), nullptr, 10);
  ASSERT_NE(window, 0u) << "no window of the player appeared";
  // The first opening picture is up well within its three seconds.
  std::this_thread::sleep_for(2000ms);
  kvtest::XSession x;
  ASSERT_TRUE(x.Open());
  x.SendClose(window);
  // "Yes" has the focus in the question: Enter until the game has ended. An
  // Enter that comes before the box only moves on to the next picture.
  int status = -1;
  bool ended = false;
  for (int i = 0; i < 40 && !ended; ++i) {
    std::this_thread::sleep_for(500ms);
    ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) Shell("xdotool windowfocus " + std::to_string(window) + " key Return 2>/dev/null");
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the player did not end after Yes";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  std::vector<uint32_t> pixels;
  ASSERT_TRUE(e2e::DecodePng(shot, pixels));
  size_t lit = 0;
  for (uint32_t p : pixels) lit += p != 0;
  EXPECT_GT(lit, pixels.size() / 10) << "the exit screenshot is black";
}

}  // namespace
