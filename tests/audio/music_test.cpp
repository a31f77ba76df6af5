// Music requests as media commands: which names start what, what a repeated
// request does, CD tracks, jingles, the end notifications and the CD probe.
// The media interface is replaced by a recorder, except where a test plays
// real MIDI or wave music.
#include "game/audio/Music.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "AudioTestSupport.h"
#include "game/audio/AudioLog.h"
#include "game/audio/MixerVolume.h"
#include "game/audio/SoundSystem.h"
#include "platform/Media.h"
#include "platform/Messages.h"

namespace {

using audio::Music;
using audio::SoundParameters;

const std::string kStop(audio::kMusicStop);

// Records every command; answers 0 unless a prefix is told otherwise.
struct FakeMci {
  std::vector<std::string> commands;
  std::map<std::string, uint32_t> failures;  // command prefix -> error
  std::map<std::string, std::string> answers;

  // The sender holds a pointer to this object, so the recorder must outlive the Music that uses
  // it. A command is recorded before its failure is looked up, so refused commands show in the
  // lists too. Matching is by prefix: "open cdaudio" also catches "open cdaudio alias CDMUSIC".
  Music::MciSender Sender() {
    return [this](std::string_view command, std::string* answer, platform::Window*) -> uint32_t {
      const std::string c(command);
      commands.push_back(c);
      for (const auto& [prefix, value] : answers)
        if (c.rfind(prefix, 0) == 0 && answer) *answer = value;
      for (const auto& [prefix, error] : failures)
        if (c.rfind(prefix, 0) == 0) return error;
      return 0;
    };
  }
  // Hands over the list and leaves it empty, so the next check sees just the commands sent since.
  std::vector<std::string> Take() { return std::exchange(commands, {}); }
};

class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = audiotest::MakeTempFolder("music");
    audiotest::WriteFile(folder_ + "/field.mid", audiotest::OneNoteMidi());
    audiotest::WriteFile(folder_ + "/inn.mid", audiotest::OneNoteMidi());
    audiotest::WriteFile(folder_ + "/walk.wav", audiotest::SineWave(22050, 1, 2205));
    // The log outlives a single Music, so entries from an earlier test would spoil the check of
    // MusicLog.
    audio::ClearAudioLogs();
    // No window and no sound system: end notifications come only from the tests' own calls of
    // OnMciNotify, and wave music cannot start in this fixture.
    music_ = std::make_unique<Music>(folder_, nullptr, nullptr, &mixer_);
    music_->SetMciSender(mci_.Sender());
    // Notifications carry a device number, not an alias. This lookup ties 1 to MUSIC and 2 to
    // CDMUSIC, the numbers the tests pass to OnMciNotify.
    music_->SetDeviceIdLookup([](std::string_view alias) -> uint32_t {
      return alias == "MUSIC" ? 1 : alias == "CDMUSIC" ? 2 : 0;
    });
  }
  std::string Midi(const char* name) {
    return "open \"" + folder_ + "/" + name + "\" type sequencer alias MUSIC";
  }
  std::string folder_;
  FakeMci mci_;
  audio::MixerVolume mixer_;
  std::unique_ptr<Music> music_;
};

TEST_F(MusicTest, NamesChooseMidiWaveOrCd) {
  // Twelve tracks make track 12 the last. Another track plays up to the start of the next, as in
  // from 3 to 4; the last has no next track, so its command gives no end.
  music_->SetCdTrackCount(12);
  struct Case {
    std::string name;
    bool ok;
    std::vector<std::string> commands;
  } cases[] = {
      {"field.mid",
       true,
       {"stop all", "close all", "close all", Midi("field.mid"), "play MUSIC from 0 notify"}},
      // Capitals are not ".mid": a CD track, numbered from the ninth character.
      {"Bgm.MID 3",
       true,
       {"stop all", "close all", "stop CDMUSIC", "close CDMUSIC", "open cdaudio alias CDMUSIC",
        "set CDMUSIC time format tmsf", "play CDMUSIC from 3 to 4 notify"}},
      {"CD Track12",
       true,
       {"stop all", "close all", "stop CDMUSIC", "close CDMUSIC", "open cdaudio alias CDMUSIC",
        "set CDMUSIC time format tmsf", "play CDMUSIC from 12 notify"}},  // the last track
      {"missing.mid", false, {"stop all", "close all"}},
  };
  // The cases share one Music and run in order, so the checks after the loop see the state they
  // add up to: track 12 started last, and missing.mid changed neither the name nor the log.
  for (const Case& c : cases) {
    mci_.Take();
    EXPECT_EQ(music_->PlayMusic(c.name, nullptr, false), c.ok) << c.name;
    EXPECT_EQ(mci_.Take(), c.commands) << c.name;
  }
  EXPECT_EQ(music_->CurrentMusicName(), "CD Track12") << "a failed start keeps the old name";
  EXPECT_EQ(music_->CurrentCdTrack(), 12);
  EXPECT_EQ(music_->LastMusicRequest(), "field.mid") << "CD tracks are not MIDI or wave requests";
  EXPECT_EQ(audio::MusicLog(), (std::vector<std::string>{"field.mid", "Bgm.MID 3", "CD Track12"}));
}

TEST_F(MusicTest, TheSameNameAgainOnlyAppliesParameters) {
  // The first number packs two 16-bit halves: 50 in the low one and 10 in the high one. The
  // quieter set below changes both, so a half that was not applied would show.
  const SoundParameters first{50 | (10u << 16), 2};
  ASSERT_TRUE(music_->PlayMusic("field.mid", &first, false));
  mci_.Take();
  const SoundParameters quieter{25 | (0u << 16), 2};
  ASSERT_TRUE(music_->PlayMusic("field.mid", &quieter, false));
  EXPECT_TRUE(mci_.Take().empty()) << "not restarted";
  EXPECT_EQ(music_->CurrentMusicParameters(), quieter);

  ASSERT_TRUE(music_->PlayMusic("field.mid", nullptr, true));
  EXPECT_EQ(mci_.Take().size(), 5u) << "force restarts";
  EXPECT_EQ(music_->CurrentMusicParameters(), quieter) << "no parameters keep the old ones";
}

TEST_F(MusicTest, SilenceStopsAndTakesNoParameters) {
  ASSERT_TRUE(music_->PlayMusic("field.mid", nullptr, false));
  mci_.Take();
  const SoundParameters p{1, 1};
  EXPECT_TRUE(music_->PlayMusic(kStop, &p, false));
  EXPECT_EQ(mci_.Take(), (std::vector<std::string>{"stop all", "close all"}));
  EXPECT_EQ(music_->CurrentMusicName(), kStop);
  EXPECT_EQ(music_->LastMusicRequest(), kStop);
  EXPECT_EQ(music_->CurrentMusicParameters(), SoundParameters{});
  // Silence while silent: nothing to do.
  music_->PlayMusic(kStop, nullptr, false);
  EXPECT_TRUE(mci_.Take().empty());
}

TEST_F(MusicTest, CdFailures) {
  struct Case {
    int trackCount;
    // A command prefix to refuse. Null refuses none, since a track count of -1 already ends the
    // attempt before the CD device is opened.
    const char* failing;
    std::vector<std::string> commands;
  } cases[] = {
      {-1, nullptr, {"stop all", "close all"}},  // no disc: fails at once
      {5,
       "open cdaudio",
       {"stop all", "close all", "stop CDMUSIC", "close CDMUSIC", "open cdaudio alias CDMUSIC"}},
      {5,
       "set CDMUSIC",
       {"stop all", "close all", "stop CDMUSIC", "close CDMUSIC", "open cdaudio alias CDMUSIC",
        "set CDMUSIC time format tmsf", "close CDMUSIC"}},
      {5,
       "play CDMUSIC",
       {"stop all", "close all", "stop CDMUSIC", "close CDMUSIC", "open cdaudio alias CDMUSIC",
        "set CDMUSIC time format tmsf", "play CDMUSIC from 2 to 3 notify"}},
  };
  // How far the list runs shows where the start gave up: a refused open leaves nothing to close, a
  // refused time format closes the device again, and a refused play is the last command sent.
  for (const Case& c : cases) {
    mci_.failures.clear();
    if (c.failing) mci_.failures[c.failing] = 262;
    music_->SetCdTrackCount(c.trackCount);
    mci_.Take();
    EXPECT_FALSE(music_->PlayMusic("CD Track02", nullptr, false)) << c.failing;
    EXPECT_EQ(mci_.Take(), c.commands) << (c.failing ? c.failing : "no disc");
    EXPECT_EQ(music_->CurrentMusicName(), kStop);
  }
  // A name too short to hold a number asks for track 0, which no disc has.
  mci_.failures = {{"play CDMUSIC from 0", 282}};
  EXPECT_FALSE(music_->PlayMusic("CD", nullptr, false));
}

TEST_F(MusicTest, NotificationsLoopMusicAndEndJingles) {
  music_->SetCdTrackCount(4);
  ASSERT_TRUE(music_->PlayMusic("CD Track02", nullptr, false));
  mci_.Take();
  // Device 2 is the CD in this fixture. A successful end plays the same track again; the codes
  // tried below must send no command, as aborted or superseded playback did not reach its end.
  music_->OnMciNotify(platform::MCI_NOTIFY_SUCCESSFUL, 2);
  EXPECT_EQ(mci_.Take().back(), "play CDMUSIC from 2 to 3 notify") << "the CD track loops";
  for (uintptr_t code : {platform::MCI_NOTIFY_ABORTED, platform::MCI_NOTIFY_SUPERSEDED,
                         platform::MCI_NOTIFY_FAILURE})
    music_->OnMciNotify(code, 2);
  EXPECT_TRUE(mci_.Take().empty());

  ASSERT_TRUE(music_->PlayMusic("field.mid", nullptr, false));
  mci_.Take();
  music_->OnMciNotify(platform::MCI_NOTIFY_SUCCESSFUL, 1);
  EXPECT_EQ(mci_.Take(), (std::vector<std::string>{"play MUSIC from 0 notify"}))
      << "MIDI loops from the start";

  std::array<data::SystemMusicEntry, data::kSystemMusicCount> table{};
  table[data::kMusicInn].name.text = "inn.mid";
  table[data::kMusicInn].param2 = 2;  // the synthesizer line
  table[data::kMusicEncounter].name.text = "missing.mid";
  music_->SetSystemMusic(table);
  // The test raises the flag itself; it makes the next successful end finish the jingle instead of
  // looping it. Argument 1 plays the entry as a jingle, on the same MUSIC alias but beside the
  // current music's name.
  music_->SetJinglePlaying(true);
  music_->PlaySystemMusic(data::kMusicInn, 1);
  EXPECT_EQ(mci_.Take(),
            (std::vector<std::string>{"close all", Midi("inn.mid"), "play MUSIC from 0 notify"}));
  EXPECT_EQ(music_->CurrentMusicName(), "field.mid") << "a jingle does not change the music name";
  EXPECT_TRUE(music_->JinglePlaying());
  music_->OnMciNotify(platform::MCI_NOTIFY_SUCCESSFUL, 1);
  EXPECT_FALSE(music_->JinglePlaying());
  EXPECT_TRUE(mci_.Take().empty()) << "the jingle ends without looping";

  music_->SetJinglePlaying(true);
  music_->PlaySystemMusic(data::kMusicEncounter, 1);
  EXPECT_FALSE(music_->JinglePlaying()) << "a missing jingle clears the flag";
  music_->SetJinglePlaying(true);
  // The quote in the prefix limits the refusal to opening a file; "open cdaudio" would not match.
  mci_.failures["open \""] = 296;
  music_->PlaySystemMusic(data::kMusicInn, 1);
  EXPECT_FALSE(music_->JinglePlaying()) << "so does one the sequencer refuses";

  // A movie takes the notification first.
  music_->SetMovieNotifyHandler([] { return true; });
  mci_.Take();
  music_->OnMciNotify(platform::MCI_NOTIFY_SUCCESSFUL, 1);
  EXPECT_TRUE(mci_.Take().empty());
}

TEST_F(MusicTest, SystemMusicAndSavedMusic) {
  std::array<data::SystemMusicEntry, data::kSystemMusicCount> table{};
  table[data::kMusicBattle].name.text = "field.mid";
  music_->SetSystemMusic(table);
  music_->PlaySystemMusic(data::kMusicWalk, 0);  // no name: nothing
  EXPECT_TRUE(mci_.Take().empty());
  // With 0 the entry becomes the current music, unlike the jingles started with 1, and it is the
  // current music that gets saved below.
  music_->PlaySystemMusic(data::kMusicBattle, 0);
  EXPECT_EQ(music_->CurrentMusicName(), "field.mid");
  EXPECT_EQ(music_->CurrentMusicParameters(), (SoundParameters{50 | (10u << 16), 0xA0}));

  music_->SaveCurrentMusic();
  ASSERT_TRUE(music_->HasSavedMusic());
  // Silence replaces the current name, so the name found after resuming must come from the saved
  // copy.
  music_->PlayMusic(kStop, nullptr, false);
  mci_.Take();
  music_->ResumeSavedMusic();
  EXPECT_EQ(music_->CurrentMusicName(), "field.mid");
  EXPECT_EQ(mci_.Take().back(), "play MUSIC from 0 notify");
  EXPECT_FALSE(music_->HasSavedMusic());
  music_->ResumeSavedMusic();
  EXPECT_TRUE(mci_.Take().empty());
}

TEST_F(MusicTest, ProbeCdAudio) {
  struct Case {
    std::map<std::string, uint32_t> failures;
    std::string present;
    int expected;
    bool closes;
  } cases[] = {
      {{}, "true", 7, true},
      {{}, "false", -1, false},  // no disc: the device stays open
      {{{"open cdaudio", 263}}, "true", -2, false},
      {{{"status cdaudio number", 276}}, "true", -2, false},
  };
  for (const Case& c : cases) {
    mci_.failures = c.failures;
    // Prefixes again: the failure "status cdaudio number" meets the query for the number of
    // tracks. The probe yields the track count, -1 without a disc and -2 when a command is
    // refused, and it stores the same value as the CD track count.
    mci_.answers = {{"status cdaudio media present", c.present},
                    {"status cdaudio number of tracks", "7"}};
    mci_.Take();
    EXPECT_EQ(music_->ProbeCdAudio(), c.expected);
    EXPECT_EQ(music_->CdTrackCount(), c.expected);
    const std::vector<std::string> sent = mci_.Take();
    EXPECT_EQ(sent.front(), "stop all wait");
    EXPECT_EQ(sent.back() == "close cdaudio wait", c.closes);
  }
}

TEST(MusicPlayback, WaveMusicLoopsAsASoundAndIsFreedByStop) {
  audiotest::HeadlessRun run;
  const std::string folder = audiotest::MakeTempFolder("wavemusic");
  audiotest::WriteFile(folder + "/WALK.wav", audiotest::SineWave(22050, 1, 2205));
  audio::SoundSystem sounds(folder, nullptr);
  audio::MixerVolume mixer;
  Music music(folder, nullptr, &sounds, &mixer);
  // 20 in the high half of the first number comes out as a buffer volume of -800, or -8 dB, and
  // 630 in the high half of the second as 44100 Hz, twice the recorded rate.
  const SoundParameters p{50 | (20u << 16), 1 | (630u << 16)};
  ASSERT_TRUE(music.PlayMusic("WALK.wav", &p, false));
  const int id = music.WaveMusicId();
  ASSERT_NE(id, -1);
  EXPECT_EQ(music.LastMusicRequest(), "WALK.wav");
  const audio::LoadedSound* s = sounds.Find(id);
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->loop);
  EXPECT_EQ(s->buffer->Volume(), -800);
  EXPECT_EQ(s->buffer->Frequency(), 44100u);
  // 2205 frames at 44100 Hz take 50 ms, so a second holds twenty passes.
  run.Advance(1000);
  EXPECT_TRUE(sounds.IsSoundPlaying(id)) << "a 100 ms file still plays: it loops";
  // Frees the sound, so s must not be used from here on.
  music.StopMusic();
  EXPECT_EQ(music.WaveMusicId(), -1);
  EXPECT_TRUE(sounds.Sounds().empty());
  // Without a sound system wave music cannot start.
  Music lonely(folder, nullptr, nullptr, nullptr);
  EXPECT_FALSE(lonely.PlayMusic("WALK.wav", nullptr, false));
}

// A MIDI file the sequencer refuses is a missing one: silent, the music name
// of before kept, and nothing that ends and starts again.
TEST(MusicPlayback, ARefusedMidiFileIsSilentWithoutARestartLoop) {
  audiotest::HeadlessRun run;
  audiotest::NotifyWindow window;
  const std::string folder = audiotest::MakeTempFolder("midirefused");
  // 30 bytes whose SysEx claims about 256 MB; a piece of no length.
  audiotest::WriteFile(
      folder + "/sysex.mid",
      {'M', 'T', 'h', 'd', 0, 0, 0, 6,    0,    0,    0,    1,    0,    96,   'M',
       'T', 'r', 'k', 0,   0, 0, 8, 0x00, 0xF0, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00});
  audiotest::WriteFile(folder + "/empty.mid",
                       {'M', 'T', 'h', 'd', 0,   0, 0, 6, 0, 0,    0,    1,    0,
                        96,  'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0xFF, 0x2F, 0x00});
  audiotest::WriteFile(folder + "/field.mid", audiotest::OneNoteMidi(1));
  Music music(folder, &window, nullptr, nullptr);
  int plays = 0;
  music.SetMciSender(
      [&](std::string_view command, std::string* answer, platform::Window* notify) -> uint32_t {
        // Counts the play commands on their way to the real MciSendString, so restarts show as
        // well as first starts; the comparison adds 0 or 1.
        plays += command.rfind("play MUSIC", 0) == 0;
        return platform::MciSendString(command, answer, notify);
      });
  ASSERT_TRUE(music.PlayMusic("field.mid", nullptr, false));
  for (const char* name : {"sysex.mid", "empty.mid"}) {
    SCOPED_TRACE(name);
    plays = 0;
    // Cleared so that the ends counted below belong to this file and not to what played before.
    window.seen.clear();
    EXPECT_FALSE(music.PlayMusic(name, nullptr, false));
    EXPECT_EQ(music.CurrentMusicName(), "field.mid");
    for (int i = 0; i < 10; ++i) {
      run.Advance(100);
      // Hands the notifications to Music; without this a restart loop could not arise and the
      // count of plays would prove nothing.
      for (const audiotest::Notification& n : window.Pump()) music.OnMciNotify(n.code, n.device);
    }
    EXPECT_EQ(plays, 0) << "no restart loop";
    int ends = 0;
    for (const audiotest::Notification& n : window.seen)
      ends += n.code == platform::MCI_NOTIFY_SUCCESSFUL;
    EXPECT_EQ(ends, 0);
  }
  // Asking again for the name of before plays it again.
  EXPECT_TRUE(music.PlayMusic("field.mid", nullptr, true));
  // The request above is forced because field.mid is still the current name, and an unforced one
  // would only apply parameters and send no play command.
  EXPECT_EQ(plays, 1);
  music.StopMusic();
}

// A file the synthesizer itself would turn down when it starts (time-code
// division: 25 frames of 40 ticks, a note of half a second) is refused when
// it is opened: silent, like a missing one, and no end reported at every
// block of sound.
TEST(MusicPlayback, APieceTheSynthesizerTurnsDownDoesNotLoop) {
  const std::string folder = audiotest::MakeTempFolder("midismpte");
  audiotest::HeadlessRun run(folder + "/capture.wav");
  audiotest::NotifyWindow window;
  audiotest::WriteFile(folder + "/smpte.mid",
                       {'M',  'T', 'h',  'd',  0,    0,   0, 6,    0,    0,    0,    1,
                        0xE7, 40,  'M',  'T',  'r',  'k', 0, 0,    0,    13,   0x00, 0x90,
                        60,   100, 0x83, 0x74, 0x80, 60,  0, 0x00, 0xFF, 0x2F, 0x00});
  Music music(folder, &window, nullptr, nullptr);
  EXPECT_FALSE(music.PlayMusic("smpte.mid", nullptr, false));
  // Two seconds cover the half-second note four times over, so ends would have shown by now if the
  // piece had started.
  for (int i = 0; i < 20; ++i) {
    run.Advance(100);
    for (const audiotest::Notification& n : window.Pump()) music.OnMciNotify(n.code, n.device);
  }
  int ends = 0;
  for (const audiotest::Notification& n : window.seen)
    ends += n.code == platform::MCI_NOTIFY_SUCCESSFUL;
  EXPECT_EQ(ends, 0);
  music.StopMusic();
}

TEST(MusicPlayback, MidiLoopsThroughTheRealSequencer) {
  audiotest::HeadlessRun run;
  audiotest::NotifyWindow window;
  const std::string folder = audiotest::MakeTempFolder("midiloop");
  audiotest::WriteFile(folder + "/field.mid", audiotest::OneNoteMidi(1));
  Music music(folder, &window, nullptr, nullptr);
  ASSERT_TRUE(music.PlayMusic("field.mid", nullptr, false));
  int loops = 0;
  // The piece starts again only because its end is handed to OnMciNotify. That happens in steps of
  // 100 ms, so a round can take a little over 500 ms; 3000 / 500 gives 6, and the bound of 4
  // leaves room for the delay.
  for (int i = 0; i < 30; ++i) {
    run.Advance(100);
    for (const audiotest::Notification& n : window.Pump()) music.OnMciNotify(n.code, n.device);
    loops = static_cast<int>(window.seen.size());
  }
  EXPECT_GE(loops, 4) << "a half-second piece loops about six times in three seconds";
  music.StopMusic();
}

}  // namespace

namespace {

TEST(MusicPlayback, ProbeAndPlayTheDiscOfTrackFiles) {
  audiotest::HeadlessRun run;
  audiotest::NotifyWindow window;
  const std::string empty = audiotest::MakeTempFolder("probe-empty");
  EXPECT_EQ(Music(empty, &window, nullptr, nullptr).ProbeCdAudio(), -1);

  const std::string folder = audiotest::MakeTempFolder("probe");
  audiotest::WriteFile(folder + "/track02.wav", audiotest::SineWave(44100, 2, 4410));  // 100 ms
  audiotest::WriteFile(folder + "/Track03.wav", audiotest::SineWave(44100, 2, 4410));
  Music music(folder, &window, nullptr, nullptr);
  // Two files give 3 tracks: track 1 is counted though no file stands for it. With 3 as the count,
  // track 2 is not the last.
  ASSERT_EQ(music.ProbeCdAudio(), 3);
  ASSERT_TRUE(music.PlayMusic("CD Track02", nullptr, false));
  // The track loops through its end notification.
  for (int i = 0; i < 50; ++i) {
    run.Advance(10);
    // Pump appends to seen, so just the entries past the old size are new. Handing over an earlier
    // end again would restart the track once more.
    const size_t before = window.seen.size();
    window.Pump();
    for (size_t k = before; k < window.seen.size(); ++k)
      music.OnMciNotify(window.seen[k].code, window.seen[k].device);
  }
  int ends = 0;
  for (const audiotest::Notification& n : window.seen)
    ends += n.code == platform::MCI_NOTIFY_SUCCESSFUL;
  // A restart waits for the next 10 ms step, so five full rounds may not quite fit into the 500
  // ms; hence at least 4.
  EXPECT_GE(ends, 4) << "a 100 ms track ends about five times in half a second";
  music.StopMusic();
}

}  // namespace
