// The player in a real window (run under Xvfb) ends in order on SIGTERM,
// SIGINT and SIGHUP: without the quit question, with the exit status of a
// normal end and the window's place kept in the settings, also while a
// message box is up. Closing the window still asks first.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/window/XSession.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SignalWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr)
      GTEST_SKIP() << "no display (ctest runs this under xvfb-run)";
    if (!fs::exists(kPlayer) || !fs::exists(kDemo))
      GTEST_SKIP() << "the player or the demo is not built";
    char pattern[] = "/tmp/kv-signal-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
    ASSERT_TRUE(x_.Open());
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    if (!home_.empty()) fs::remove_all(home_, ec);
  }

  void Start() {
    // A real desktop session: see kivora_x_session_test.
    std::vector<std::string> env{"XDG_CONFIG_HOME=" + home_ + "/config", "SDL_AUDIODRIVER=dummy",
                                 std::string("DISPLAY=") + std::getenv("DISPLAY"),
                                 "ASAN_OPTIONS=detect_leaks=0"};
    if (const char* xauth = std::getenv("XAUTHORITY"))
      env.push_back(std::string("XAUTHORITY=") + xauth);
    std::vector<std::string> args{kPlayer, "--window", "--scale", "1", "--log", log(), kDemo};
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&pid_, kPlayer, nullptr, nullptr, argv.data(), envp.data()), 0);
    // The window shows, and the game is at its title a little later.
    for (int i = 0; i < 100 && window_ == 0; ++i) {
      std::this_thread::sleep_for(100ms);
      window_ = x_.FindWindow("Kivora");
    }
    ASSERT_NE(window_, 0u) << "no window";
    std::this_thread::sleep_for(1500ms);
  }

  // What the window manager sends when the window's close button is pressed.
  void Close() { x_.SendClose(window_); }

  bool LogHas(const std::string& text, std::chrono::milliseconds within) {
    const auto end = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < end) {
      if (ReadAll(log()).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(50ms);
    }
    return ReadAll(log()).find(text) != std::string::npos;
  }

  // The exit status, -1 when the player is still running after `within`.
  int Wait(std::chrono::milliseconds within) {
    const auto end = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(50ms);
    }
    return -1;
  }

  std::string log() const { return home_ + "/log.txt"; }
  std::string Settings() const { return ReadAll(home_ + "/config/Kivora/kivora.ini"); }

  const char* kPlayer = KIVORA_BINARY_DIR "/game/app/kivora";
  const char* kDemo = KIVORA_BINARY_DIR "/demo-game";
  std::string home_;
  kvtest::XSession x_;
  unsigned long window_ = 0;
  pid_t pid_ = -1;
};

// "ゲームを終了しますか", as the log writes it.
const char kQuestion[] =
    "\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0\xe3\x82\x92\xe7\xb5\x82\xe4\xba\x86"
    "\xe3\x81\x97\xe3\x81\xbe\xe3\x81\x99\xe3\x81\x8b";

TEST_F(SignalWindow, EachSignalEndsTheGameInOrderWithOrWithoutABoxUp) {
  struct Case {
    int signal;
    bool boxUp;
  };
  for (const Case c : {Case{SIGTERM, false}, Case{SIGINT, false}, Case{SIGHUP, false},
                       Case{SIGTERM, true}, Case{SIGINT, true}, Case{SIGHUP, true}}) {
    SCOPED_TRACE("signal " + std::to_string(c.signal) + (c.boxUp ? " with the question up" : ""));
    std::error_code ec;
    fs::remove_all(home_ + "/config", ec);
    fs::remove(log(), ec);
    window_ = 0;
    Start();
    if (HasFatalFailure()) return;
    if (c.boxUp) {
      // Closing the window asks, and the question stays up.
      Close();
      ASSERT_TRUE(LogHas(kQuestion, 5000ms)) << ReadAll(log());
      EXPECT_EQ(Wait(500ms), -1) << "closed without the answer";
    }
    kill(pid_, c.signal);
    EXPECT_EQ(Wait(10000ms), 0) << ReadAll(log());
    if (pid_ > 0) return;
    const std::string logged = ReadAll(log());
    EXPECT_NE(logged.find("ending the game"), std::string::npos) << logged;
    // No question of its own: only the one the close asked.
    size_t questions = 0;
    for (size_t at = logged.find(kQuestion); at != std::string::npos;
         at = logged.find(kQuestion, at + 1))
      ++questions;
    EXPECT_EQ(questions, c.boxUp ? 1u : 0u) << logged;
    // The window's place is kept as a normal end keeps it.
    const std::string settings = Settings();
    EXPECT_NE(settings.find("[demo-game]"), std::string::npos) << settings;
    EXPECT_NE(settings.find("window = "), std::string::npos) << settings;
    EXPECT_NE(settings.find("fullscreen = no"), std::string::npos) << settings;
  }
}

}  // namespace
