// The headless back end: virtual clock, scripted delivery, answers, the
// joystick and the safety net, observed through a recording host.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Keys.h"
#include "platform/backends/PlayerControls.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/window/TestHooks.h"

namespace platform::detail {
namespace {

struct Record {
  std::vector<std::string> events;  // "t=100 key 13 down", ...
  std::vector<std::string> logs;
  int quitRequests = 0;
  int postQuits = 0;
  int hardStops = 0;
  std::vector<uint32_t> audioTimes;
};

class RecordingHost : public HeadlessHost {
 public:
  RecordingHost(Record& r, const uint32_t& now) : r_(r), now_(now) {}
  void Key(int vk, bool down) override {
    Add("key " + std::to_string(vk) + (down ? " down" : " up"));
  }
  void MouseMove(int x, int y) override {
    Add("move " + std::to_string(x) + "," + std::to_string(y));
  }
  void MouseButton(int button, bool down, int x, int y, bool dbl) override {
    Add(std::string(button == 0 ? "l" : "r") +
        (dbl    ? "dbl"
         : down ? "down"
                : "up") +
        " " + std::to_string(x) + "," + std::to_string(y));
  }
  void QuitRequest() override {
    ++r_.quitRequests;
    Add("quit");
  }
  void PostQuit() override { ++r_.postQuits; }
  void HardStop() override { ++r_.hardStops; }
  void Screenshot(const std::string& path) override { Add("screenshot " + path); }
  void Dump(const std::string& path) override { Add("dump " + path); }
  void Log(const std::string& line) override { r_.logs.push_back(line); }

 private:
  void Add(const std::string& what) {
    r_.events.push_back("t=" + std::to_string(now_) + " " + what);
  }
  Record& r_;
  const uint32_t& now_;
};

class RecordingAudio : public AudioDevice {
 public:
  explicit RecordingAudio(Record& r) : r_(r) {}
  int SampleRate() const override { return 44100; }
  int FramesPerCallback() const override { return 512; }
  void SetSource(AudioSource*) override {}
  void Lock() override {}
  void Unlock() override {}
  void AdvanceTo(uint32_t ticks) override { r_.audioTimes.push_back(ticks); }

 private:
  Record& r_;
};

// A back end with a recording host; the host reads the clock through `now`.
struct Harness {
  Record record;
  uint32_t now = 0;
  std::unique_ptr<HeadlessBackend> backend;

  explicit Harness(const std::string& script, int64_t untilMs = -1, bool safetyNet = true) {
    backend = std::make_unique<HeadlessBackend>(std::make_unique<RecordingHost>(record, now),
                                                std::make_unique<RecordingAudio>(record));
    if (!safetyNet) backend->DisableSafetyNet();
    Options options;
    options.backend = BackendKind::Headless;
    options.untilMs = untilMs;
    std::string error;
    EXPECT_TRUE(backend->StartWithScript(options, script, &error)) << error;
  }
  void Sync() { now = backend->Ticks(); }
  void Poll() {
    Sync();
    backend->PollInput();
  }
  // Idles towards `until` and polls, the way a waiting loop does.
  void RunUntil(uint32_t until) {
    while (backend->Ticks() < until) {
      backend->IdleUntil(until);
      Poll();
    }
  }
};

TEST(HeadlessClock, StartsAtZeroAndMovesOnlyWhenWaiting) {
  Harness h("");
  HeadlessBackend& b = *h.backend;
  EXPECT_EQ(b.Ticks(), 0u);
  b.PollInput();
  EXPECT_EQ(b.Ticks(), 0u);
  b.BusyWait(50);
  EXPECT_EQ(b.Ticks(), 50u);
  b.WaitForEvent(1000);  // an empty wait moves one millisecond, whatever the timeout
  EXPECT_EQ(b.Ticks(), 51u);
  b.IdleUntil(100);
  EXPECT_EQ(b.Ticks(), 100u);
  b.IdleUntil(90);  // never backwards
  EXPECT_EQ(b.Ticks(), 100u);
  b.BusyWait(0);
  EXPECT_EQ(b.Ticks(), 100u);
  // The audio device follows every move of the clock, and only those.
  EXPECT_EQ(h.record.audioTimes, (std::vector<uint32_t>{50, 51, 100}));
}

TEST(HeadlessClock, IdleStopsAtTheNextScriptedEventAndDeliversInOrder) {
  Harness h("100 key Enter\n200 dblclick 10 20\n250 screenshot /tmp/a.png\n250 dump /tmp/b.json\n");
  h.backend->IdleUntil(99);
  h.Poll();
  EXPECT_TRUE(h.record.events.empty()) << "nothing is delivered before its time";
  h.backend->IdleUntil(10000);
  EXPECT_EQ(h.backend->Ticks(), 100u) << "idling stops at the scripted press";
  h.Poll();
  h.RunUntil(400);
  // Time order: the screenshot and dump at 250 come between the double click's parts.
  const std::vector<std::string> want = {
      "t=100 key 13 down",      "t=130 key 13 up",  "t=200 move 10,20",
      "t=200 ldown 10,20",      "t=230 lup 10,20",  "t=250 screenshot /tmp/a.png",
      "t=250 dump /tmp/b.json", "t=260 ldbl 10,20", "t=290 lup 10,20",
  };
  EXPECT_EQ(h.record.events, want);
  EXPECT_FALSE(h.backend->NextEventTime().has_value());
}

TEST(HeadlessClock, ClicksMoveThePointerOnlyWhenItIsElsewhere) {
  // The game counts every WM_MOUSEMOVE (it marks the keys released), so a
  // click where the pointer already is must not add one; "move" always does.
  Harness h("10 ldown 50 60\n20 move 70 80\n30 lup 70 80\n40 click 70 80\n100 move 70 80\n");
  h.RunUntil(200);
  EXPECT_EQ(h.record.events,
            (std::vector<std::string>{"t=10 move 50,60", "t=10 ldown 50,60", "t=20 move 70,80",
                                      "t=30 lup 70,80", "t=40 ldown 70,80", "t=70 lup 70,80",
                                      "t=100 move 70,80"}));
}

TEST(HeadlessClock, BusyWaitHandlesNoInputButTheNextPollCatchesUp) {
  Harness h("10 key Space\n20 key Escape\n");
  h.backend->BusyWait(1000);
  EXPECT_EQ(h.backend->Ticks(), 1000u) << "BusyWait does not stop for input";
  EXPECT_TRUE(h.record.events.empty());
  h.Poll();
  EXPECT_EQ(h.record.events, (std::vector<std::string>{"t=1000 key 32 down", "t=1000 key 27 down",
                                                       "t=1000 key 32 up", "t=1000 key 27 up"}));
}

TEST(HeadlessClock, UntilAndQuitRequestOnceAtTheFirstOfThem) {
  Harness h("500 quit\n", 300);
  h.RunUntil(299);
  EXPECT_EQ(h.record.quitRequests, 0);
  h.RunUntil(1000);
  EXPECT_EQ(h.record.quitRequests, 1);
  EXPECT_EQ(h.record.events.front(), "t=300 quit");
}

TEST(HeadlessClock, SafetyNetEndsARunThatDoesNotStop) {
  struct Case {
    const char* name;
    std::string script;
    int64_t until;
    bool safetyNet;
    uint32_t quitAt;      // 0: never
    uint32_t hardStopAt;  // 0: never
  };
  const uint32_t over = HeadlessBackend::kOverrunMs;
  const uint32_t limit = HeadlessBackend::kUnscriptedLimitMs;
  const Case cases[] = {
      {"until", "", 1000, true, 1000 + over, 1000 + 2 * over},
      {"script without until", "5 key Up\n", -1, true, limit, limit + over},
      {"nothing to end it", "", -1, true, limit, 0},
      {"stand-in back end", "5 key Up\n", 1000, false, 0, 0},
  };
  for (const Case& c : cases) {
    Harness h(c.script, c.until, c.safetyNet);
    // Idling far ahead: the clock stops at each stage of the net on the way.
    h.RunUntil(limit * 4);
    if (c.quitAt == 0) {
      EXPECT_EQ(h.record.postQuits, 0) << c.name;
    } else {
      EXPECT_EQ(h.record.postQuits, 1) << c.name;
    }
    EXPECT_EQ(h.record.hardStops, c.hardStopAt == 0 ? 0 : 1) << c.name;
    EXPECT_EQ(h.backend->Ticks(), limit * 4) << c.name;
  }
  // The exact moment: WM_QUIT at the deadline, not before.
  Harness h("", 1000);
  h.backend->BusyWait(1000 + over - 1);
  EXPECT_EQ(h.record.postQuits, 0);
  h.backend->BusyWait(1);
  EXPECT_EQ(h.record.postQuits, 1);
  EXPECT_EQ(h.record.hardStops, 0);
  h.backend->BusyWait(over);
  EXPECT_EQ(h.record.hardStops, 1);
}

// With fast-forward held the game clock runs four times as fast as the
// script's; --until and the safety net behind it keep to the script's clock,
// so no line before --until is dropped and the net comes a minute of the
// script's time after it.
TEST(HeadlessClock, UntilAndTheSafetyNetKeepToTheScriptClockUnderFastForward) {
  Comforts comforts;
  comforts.playerControls = true;
  ConfigurePlayerControls(comforts);
  RouteKey(VK_TAB, true, false);
  ASSERT_EQ(GameSpeed(), 4);
  const uint32_t over = HeadlessBackend::kOverrunMs;
  Harness h("90000 dump late.json\n", 100000);
  h.RunUntil(4 * 100000 - 1);
  EXPECT_EQ(h.record.quitRequests, 0);
  EXPECT_EQ(h.record.postQuits, 0);
  ASSERT_EQ(h.record.events.size(), 1u);
  EXPECT_EQ(h.record.events[0].substr(0, 9), "t=360000 ");
  h.RunUntil(4 * 100000);
  EXPECT_EQ(h.record.quitRequests, 1);
  EXPECT_EQ(h.record.events.back(), "t=400000 quit");
  h.RunUntil(4 * (100000 + over) - 1);
  EXPECT_EQ(h.record.postQuits, 0);
  h.RunUntil(4 * (100000 + over));
  EXPECT_EQ(h.record.postQuits, 1);
  EXPECT_EQ(h.record.hardStops, 0);
  // BusyWait keeps to the same clock.
  h.backend->BusyWait(4 * over - 1);
  EXPECT_EQ(h.record.hardStops, 0);
  h.backend->BusyWait(1);
  EXPECT_EQ(h.record.hardStops, 1);
  RouteKey(VK_TAB, false, false);
  ConfigurePlayerControls(Comforts{});
  EXPECT_EQ(GameSpeed(), 1);
}

// The scripted answers press the buttons of the same panels a player sees
// (the platform's modal loops run them over the window system).
struct PanelsOver {
  explicit PanelsOver(Backend& b) {
    ResetWindowSystemForTesting();
    SetBackendForTesting(&b);
  }
  ~PanelsOver() {
    SetBackendForTesting(nullptr);
    ResetWindowSystemForTesting();
  }
};

TEST(HeadlessDialogs, MessageBoxesTakeDueAnswersInOrderElseTheFirstButton) {
  Harness h("0 answer no\n0 answer cancel\n0 answer yes\n500 answer retry\n");
  HeadlessBackend& b = *h.backend;
  PanelsOver over(b);
  EXPECT_EQ(MessageBox(nullptr, "t", "c", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(MessageBox(nullptr, "t", "c", MB_OKCANCEL), IDCANCEL);
  // "yes" is no button of an OK box: the box takes OK, and the answer is used up.
  EXPECT_EQ(MessageBox(nullptr, "t", "c", MB_OK), IDOK);
  EXPECT_NE(h.record.logs.size(), 0u);
  // The retry answer is not due yet.
  EXPECT_EQ(MessageBox(nullptr, "t", "c", MB_RETRYCANCEL), IDRETRY);
  EXPECT_EQ(MessageBox(nullptr, "t", "c", MB_YESNO), IDYES);
  b.BusyWait(500);
  EXPECT_EQ(MessageBox(nullptr, "t", "c", MB_RETRYCANCEL), IDRETRY);
  EXPECT_EQ(MessageBox(nullptr, "t", "c", MB_OKCANCEL), IDOK);
  // Answering takes no time.
  EXPECT_EQ(b.Ticks(), 500u);
}

TEST(HeadlessDialogs, FileDialogsTakeScriptedPathsOrCancel) {
  char pattern[] = "/tmp/kv-headless-dialog-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  std::ofstream(folder + "/old.sav") << "x";
  Harness h("0 dialog /saves/one.sav\n0 dialog cancel\n0 dialog " + folder + "/old.sav\n");
  PanelsOver over(*h.backend);
  FileDialogRequest request;
  request.save = true;
  request.pattern = "*.sav";
  EXPECT_EQ(FileDialog(nullptr, request), std::optional<std::string>("/saves/one.sav"));
  EXPECT_EQ(FileDialog(nullptr, request), std::nullopt);
  // Replacing a file is asked, and the script's path says yes.
  EXPECT_EQ(FileDialog(nullptr, request), std::optional<std::string>(folder + "/old.sav"));
  EXPECT_EQ(FileDialog(nullptr, request), std::nullopt) << "no answer left: cancel";
  EXPECT_EQ(h.backend->Ticks(), 0u);
  std::remove((folder + "/old.sav").c_str());
  rmdir(folder.c_str());
}

TEST(HeadlessJoystick, ScriptedBitsBecomeAxesAndButtons) {
  Harness none("");
  JoystickState s;
  EXPECT_FALSE(none.backend->JoystickPresent());
  EXPECT_FALSE(none.backend->ReadJoystick(s));

  struct Case {
    int bits;
    uint32_t x, y, buttons;
  };
  const Case cases[] = {
      {0, 32767, 32767, 0},  {1, 0, 32767, 0},      {2, 65535, 32767, 0},
      {4, 32767, 0, 0},      {8, 32767, 65535, 0},  {5, 0, 0, 0},
      {16, 32767, 32767, 2}, {32, 32767, 32767, 1}, {48 | 10, 65535, 65535, 3},
  };
  std::string script;
  for (size_t i = 0; i < std::size(cases); ++i)
    script += std::to_string(100 * (i + 1)) + " joy " + std::to_string(cases[i].bits) + "\n";
  Harness h(script);
  // Present from the start: the game looks for a joystick once, at set-up.
  EXPECT_TRUE(h.backend->JoystickPresent());
  for (size_t i = 0; i < std::size(cases); ++i) {
    h.RunUntil(static_cast<uint32_t>(100 * (i + 1)));
    ASSERT_TRUE(h.backend->ReadJoystick(s));
    EXPECT_EQ(s.x, cases[i].x) << cases[i].bits;
    EXPECT_EQ(s.y, cases[i].y) << cases[i].bits;
    EXPECT_EQ(s.buttons, cases[i].buttons) << cases[i].bits;
  }
}

TEST(HeadlessStart, ScriptErrorsFailStartWithFileAndLine) {
  const std::string path = std::string(KIVORA_BINARY_DIR) + "/backend_headless_bad_script.txt";
  {
    std::ofstream out(path);
    out << "# fine\n100 key Enter\n200 key Nope\n";
  }
  Record record;
  uint32_t now = 0;
  HeadlessBackend b(std::make_unique<RecordingHost>(record, now),
                    std::make_unique<RecordingAudio>(record));
  Options options;
  options.inputScript = path;
  std::string error;
  EXPECT_FALSE(b.Start(options, &error));
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_NE(error.find("line 3"), std::string::npos) << error;

  options.inputScript = path + ".missing";
  EXPECT_FALSE(b.Start(options, &error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

}  // namespace
}  // namespace platform::detail
