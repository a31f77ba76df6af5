// Without a SoundFont MIDI music is silent but keeps its time: pieces still
// end, loop and notify, and the log says once why there is no music. (A
// binary of its own: the synthesizer loads its SoundFont once per run.)
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "AudioTestSupport.h"
#include "platform/Media.h"
#include "platform/Messages.h"
#include "platform/System.h"
#include "platform/window/TestHooks.h"

namespace {

TEST(NoSoundFont, MidiIsSilentButKeepsTime) {
  const std::string folder = audiotest::MakeTempFolder("nosf");
  audiotest::WriteFile(folder + "/a.mid", audiotest::OneNoteMidi(1));
  const std::string capture = folder + "/capture.wav";
  const std::string log = folder + "/log.txt";
  {
    platform::detail::ResetWindowSystemForTesting();
    platform::Options o;
    o.backend = platform::BackendKind::Headless;
    o.audioCapture = capture;
    o.soundfont = folder + "/missing.sf2";
    o.logFile = log;
    std::string error;
    ASSERT_TRUE(platform::Initialize(o, &error)) << error;
    audiotest::NotifyWindow window;
    ASSERT_EQ(platform::MciSendString("open \"" + folder + "/a.mid\" type sequencer alias MUSIC",
                                      nullptr, nullptr),
              0u);
    ASSERT_EQ(platform::MciSendString("play MUSIC from 0 notify", nullptr, &window), 0u);
    platform::BusyWait(800);
    ASSERT_EQ(window.Pump().size(), 1u);
    EXPECT_EQ(window.seen[0].code, platform::MCI_NOTIFY_SUCCESSFUL);
    platform::MciSendString("close all", nullptr, nullptr);
    window.Destroy();
    platform::Shutdown();
  }
  EXPECT_EQ(audiotest::Rms(audiotest::ReadCapture(capture), 0), 0.0);
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("missing.sf2 does not exist; MIDI music is silent"), std::string::npos)
      << text.str();
}

}  // namespace
