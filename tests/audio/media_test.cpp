// The media control strings: parsing and errors, the sequencer on MIDI files,
// the CD made of track files, and the end notifications.
#include "platform/Media.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "AudioTestSupport.h"
#include "platform/Messages.h"
#include "platform/media/MediaDevices.h"

namespace {

using audiotest::HeadlessRun;
using audiotest::NotifyWindow;
using platform::MciSendString;

// Returns the error code of the command, 0 for success. The window is the one that gets the
// notification of a command with "notify".
uint32_t Send(const std::string& command, std::string* answer = nullptr,
              platform::Window* w = nullptr) {
  return MciSendString(command, answer, w);
}

TEST(Media, CommandErrors) {
  HeadlessRun run;
  const std::string folder = audiotest::MakeTempFolder("mci");
  audiotest::WriteFile(folder + "/not-midi.mid",
                       {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!'});
  audiotest::WriteFile(folder + "/a.mid", audiotest::OneNoteMidi());
  platform::SetMediaFolder(folder);
  // The rows run in order on one set of devices: MUSIC has to be open for the duplicate alias, the
  // bad commands and the first close, and gone for the second close. Aliases are compared without
  // case, so "music" clashes with "MUSIC". m.avi and a.xyz are never written; for a.xyz the
  // unknown extension is reported, not the missing file.
  struct Case {
    std::string command;
    uint32_t error;
  } cases[] = {
      {"", platform::MCIERR_MISSING_COMMAND_STRING},
      {"open \"" + folder + "/a.mid", platform::MCIERR_NO_CLOSING_QUOTE},
      {"play NOTHING from 0", platform::MCIERR_INVALID_DEVICE_NAME},
      {"open \"" + folder + "/missing.mid\" type sequencer alias MUSIC",
       platform::MCIERR_FILE_NOT_FOUND},
      {"open \"" + folder + "/not-midi.mid\" type sequencer alias MUSIC",
       platform::MCIERR_INVALID_FILE},
      {"open \"" + folder + "/m.avi\" type avivideo alias MOVIE", platform::MCIERR_FILE_NOT_FOUND},
      {"open \"" + folder + "/a.xyz\"", platform::MCIERR_INVALID_DEVICE_NAME},
      {"open \"" + folder + "/a.mid\" type sequencer alias MUSIC", 0},
      {"open \"" + folder + "/a.mid\" type sequencer alias music",
       platform::MCIERR_DUPLICATE_ALIAS},
      {"dance MUSIC", platform::MCIERR_UNRECOGNIZED_COMMAND},
      {"play MUSIC from x", platform::MCIERR_BAD_INTEGER},
      {"play MUSIC sideways", platform::MCIERR_UNRECOGNIZED_KEYWORD},
      {"status MUSIC", platform::MCIERR_MISSING_PARAMETER},
      {"close MUSIC", 0},
      {"close MUSIC", platform::MCIERR_INVALID_DEVICE_NAME},
  };
  for (const Case& c : cases) EXPECT_EQ(Send(c.command), c.error) << c.command;
  Send("close all");
}

TEST(Media, MidiPlaysToItsEndAndNotifiesOnce) {
  HeadlessRun run;
  NotifyWindow window;
  const std::string folder = audiotest::MakeTempFolder("seq");
  audiotest::WriteFile(folder + "/one.mid", audiotest::OneNoteMidi(1));  // half a second
  ASSERT_EQ(Send("open \"" + folder + "/one.mid\" type sequencer alias MUSIC"), 0u);
  // The lower-case name finds the device opened as MUSIC.
  const uint32_t id = platform::MciGetDeviceID("music");
  ASSERT_NE(id, 0u);
  ASSERT_EQ(Send("play MUSIC from 0 notify", nullptr, &window), 0u);
  std::string mode;
  Send("status MUSIC mode", &mode);
  EXPECT_EQ(mode, "playing");
  // The piece lasts 500 ms: nothing may arrive by 400, and exactly one notification by 800.
  run.Advance(400);
  EXPECT_TRUE(window.Pump().empty());
  run.Advance(400);
  ASSERT_EQ(window.Pump().size(), 1u);
  EXPECT_EQ(window.seen[0].code, platform::MCI_NOTIFY_SUCCESSFUL);
  EXPECT_EQ(window.seen[0].device, static_cast<intptr_t>(id));
  run.Advance(1000);
  EXPECT_EQ(window.Pump().size(), 1u) << "an ended piece reports once";

  // Played again, then stopped: the pending request is aborted; a new play
  // supersedes the one before.
  ASSERT_EQ(Send("play MUSIC from 0 notify", nullptr, &window), 0u);
  ASSERT_EQ(Send("play MUSIC from 0 notify", nullptr, &window), 0u);
  ASSERT_EQ(Send("stop MUSIC"), 0u);
  window.Pump();
  // One entry is left from the first play, the second comes from the play that replaced its
  // predecessor, the third from the stop.
  ASSERT_EQ(window.seen.size(), 3u);
  EXPECT_EQ(window.seen[1].code, platform::MCI_NOTIFY_SUPERSEDED);
  EXPECT_EQ(window.seen[2].code, platform::MCI_NOTIFY_ABORTED);
  run.Advance(1000);
  EXPECT_EQ(window.Pump().size(), 3u) << "a stopped piece does not report its end";
  Send("close all");
}

// A piece whose tempo halves after its first beat: one beat at 120 bpm and
// two at 60 make 2.5 seconds; written with running status.
std::vector<uint8_t> TempoChangeMidi() {
  // Format 1, two tracks, 0x01E0 = 480 ticks a beat.
  std::vector<uint8_t> m = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0x01, 0xE0};
  // Times are variable-length numbers of seven bits a byte: 83 60 is 3 * 128 + 96 = 480. The three
  // bytes after FF 51 03 are microseconds a beat, 07 A1 20 = 500000 and 0F 42 40 = 1000000.
  const std::vector<uint8_t> conductor = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // 500000 us
                                          0x83, 0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42,
                                          0x40,  // at 480: 1000000 us
                                          0x00, 0xFF, 0x2F, 0x00};
  // 8B 20 is 11 * 128 + 32 = 1440 ticks, three beats. A note-on of velocity 0 ends a note, so the
  // one status byte 90 serves all four note events.
  const std::vector<uint8_t> notes = {
      0x00, 0x90, 60,   100, 0x00, 64, 100,  // running status
      0x8B, 0x20, 60,   0,   0x00, 64, 0,    // at 1440: note-ons of velocity 0
      0x00, 0xFF, 0x2F, 0x00};
  for (const auto* track : {&conductor, &notes}) {
    // Just the lowest length byte is filled, so a track must stay below 256 bytes; these have 19
    // and 18.
    m.insert(m.end(), {'M', 'T', 'r', 'k', 0, 0, 0, static_cast<uint8_t>(track->size())});
    m.insert(m.end(), track->begin(), track->end());
  }
  return m;
}

TEST(Media, PiecesEndWhereTheirTempoMapSays) {
  const std::string folder = audiotest::MakeTempFolder("tempo");
  audiotest::WriteFile(folder + "/t.mid", TempoChangeMidi());
  // Without a capture only the timing runs; with one the synthesizer plays.
  for (const std::string& capture : {std::string(), folder + "/capture.wav"}) {
    HeadlessRun run(capture);
    NotifyWindow window;
    ASSERT_EQ(Send("open \"" + folder + "/t.mid\" type sequencer alias MUSIC"), 0u);
    ASSERT_EQ(Send("play MUSIC notify", nullptr, &window), 0u);
    // 50 ms short of the 2.5 seconds, then 50 ms past them. Were the tempo change missed, the
    // piece would end at 1.5 seconds.
    run.Advance(2450);
    EXPECT_TRUE(window.Pump().empty()) << capture;
    run.Advance(100);
    EXPECT_EQ(window.Pump().size(), 1u) << capture;
    Send("close all");
  }
}

// A Standard MIDI File of one track with the given events.
std::vector<uint8_t> OneTrackMidi(const std::vector<uint8_t>& events, uint16_t division = 96) {
  std::vector<uint8_t> m = {'M',
                            'T',
                            'h',
                            'd',
                            0,
                            0,
                            0,
                            6,
                            0,
                            0,
                            0,
                            1,
                            static_cast<uint8_t>(division >> 8),
                            static_cast<uint8_t>(division)};
  // Appends the track length, high byte first, right behind the 14-byte header; the next line then
  // pushes MTrk in between. Eight bytes of events give 4D 54 72 6B 00 00 00 08.
  for (int s = 24; s >= 0; s -= 8) m.push_back(static_cast<uint8_t>(events.size() >> s));
  m.insert(m.begin() + 14, {'M', 'T', 'r', 'k'});
  m.insert(m.end(), events.begin(), events.end());
  return m;
}

TEST(Media, LooksLikeMidi) {
  const std::vector<uint8_t> good = audiotest::OneNoteMidi();
  std::vector<uint8_t> lyingTrack = good;
  lyingTrack[14 + 4] = 0x7F;  // the first MTrk claims far more than the file
  std::vector<uint8_t> rmid = {'R', 'I', 'F', 'F', 0,   0,   0,   0,
                               'R', 'M', 'I', 'D', 'd', 'a', 't', 'a'};
  // RIFF sizes are low byte first, unlike those of MIDI. The size after RIFF itself stays 0, and
  // the file is still expected to pass.
  for (int s = 0; s < 32; s += 8) rmid.push_back(static_cast<uint8_t>(good.size() >> s));
  rmid.insert(rmid.end(), good.begin(), good.end());
  std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 14);
  // 30 bytes whose SysEx claims about 256 MB.
  const std::vector<uint8_t> hugeSysEx =
      OneTrackMidi({0x00, 0xF0, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00});
  std::vector<uint8_t> lyingSecondTrack = good;
  lyingSecondTrack.insert(lyingSecondTrack.end(), {'M', 'T', 'r', 'k', 0, 0, 1, 0, 0x00, 0xFF});
  std::vector<uint8_t> rmidPastEnd = rmid;
  // The size follows 16 bytes of RIFF header and tag; being low byte first, its fourth byte is the
  // top one.
  rmidPastEnd[16 + 3] = 0x10;  // the data chunk claims more than the file
  // Note on, note off 0x60 = 96 ticks later (one beat at the default division), end of track.
  const std::vector<uint8_t> note = {0x00, 0x90, 60,   100,  0x60, 0x80,
                                     60,   0,    0x00, 0xFF, 0x2F, 0x00};
  // The refused rows break what a reader needs to walk the events: lengths must stay inside their
  // container, the first event needs a status byte, a time has at most four bytes, and the
  // division must be a positive count of ticks a beat (the top bit of 0xE728 marks time code). A
  // missing end event and bytes after it are tolerated.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool midi;
  } cases[] = {
      {"a Standard MIDI File", good, true},
      {"the same in a RIFF RMID file", rmid, true},
      {"a header without tracks", headerOnly, false},
      {"a track longer than the file", lyingTrack, false},
      {"a later track longer than the file", lyingSecondTrack, false},
      {"a SysEx longer than its track", hugeSysEx, false},
      {"a meta event longer than its track", OneTrackMidi({0x00, 0xFF, 0x01, 0x40, 'a', 'b'}),
       false},
      {"a note cut off", OneTrackMidi({0x00, 0x90, 60}), false},
      {"data without a status", OneTrackMidi({0x00, 60, 100, 0x00, 0xFF, 0x2F, 0x00}), false},
      {"a time of too many bytes", OneTrackMidi({0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 100}),
       false},
      {"no tick length", OneTrackMidi(note, 0), false},
      {"time-code division", OneTrackMidi(note, 0xE728), false},
      {"a RIFF data chunk past the end", rmidPastEnd, false},
      {"one note", OneTrackMidi(note), true},
      {"a track without its end event", OneTrackMidi({0x00, 0x90, 60, 100, 0x60, 60, 0}), true},
      {"bytes after the end event", OneTrackMidi({0x00, 0xFF, 0x2F, 0x00, 0xF0, 0x7F}), true},
      {"text", {'M', 'T', 'h', 'x', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}, false},
      {"nothing", {}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::media::LooksLikeMidi(c.bytes), c.midi) << c.what;
}

// A file the sequencer cannot read is refused when it is opened, so that no
// play of it can end at once and be started again at every block of sound.
TEST(Media, UnreadableAndEmptyPiecesAreRefusedAtOpen) {
  const std::string folder = audiotest::MakeTempFolder("refused");
  audiotest::WriteFile(folder + "/sysex.mid",
                       OneTrackMidi({0x00, 0xF0, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00}));
  // This file is well-formed but ends at tick 0. LooksLikeMidi accepts a track without notes, as
  // the row "bytes after the end event" shows, so opening has to check for more than that.
  audiotest::WriteFile(folder + "/empty.mid", OneTrackMidi({0x00, 0xFF, 0x2F, 0x00}));
  for (const std::string& capture : {std::string(), folder + "/capture.wav"}) {
    HeadlessRun run(capture);
    for (const char* name : {"sysex.mid", "empty.mid"})
      EXPECT_EQ(Send("open \"" + folder + "/" + name + "\" type sequencer alias MUSIC"),
                platform::MCIERR_INVALID_FILE)
          << name << " " << capture;
    Send("close all");
  }
}

// Lays out a disc of four tracks as files; the tests below rely on the lengths of 100 ms for track
// 2 and 50 ms for track 3.
class CdAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = audiotest::MakeTempFolder("cd");
    // Track 1 is the data track (no file); 2 in the folder, 3 in its "CD"
    // folder with a capital name, 4 is not decodable.
    audiotest::WriteFile(folder_ + "/track02.wav", audiotest::SineWave(44100, 2, 4410));  // 100 ms
    mkdir((folder_ + "/CD").c_str(), 0755);
    audiotest::WriteFile(folder_ + "/CD/Track03.WAV",
                         audiotest::SineWave(44100, 1, 2205));  // 50 ms
    // A hundred bytes that are no MP3 data: the name makes it track 4, but playing it fails.
    audiotest::WriteFile(folder_ + "/track04.mp3", std::vector<uint8_t>(100, 0x20));
    audiotest::WriteFile(folder_ + "/readme.txt", {'x'});
    platform::SetMediaFolder(folder_);
  }
  void TearDown() override { Send("close all"); }
  std::string folder_;
};

TEST_F(CdAudio, TrackFilesMakeTheDisc) {
  HeadlessRun run;
  const std::vector<std::string> tracks = platform::media::FindTrackFiles(folder_);
  // The index is the track number, so four tracks need five entries; entry 1 is empty because the
  // data track has no file.
  ASSERT_EQ(tracks.size(), 5u);
  EXPECT_TRUE(tracks[1].empty());
  EXPECT_EQ(tracks[3], folder_ + "/CD/Track03.WAV");

  ASSERT_EQ(Send("open cdaudio alias CDMUSIC"), 0u);
  std::string answer;
  EXPECT_EQ(Send("status CDMUSIC media present", &answer), 0u);
  EXPECT_EQ(answer, "true");
  EXPECT_EQ(Send("status CDMUSIC number of tracks", &answer), 0u);
  EXPECT_EQ(answer, "4");
  // In tmsf a bare number is a track: "from 2" below means the start of track 2.
  ASSERT_EQ(Send("set CDMUSIC time format tmsf"), 0u);
  // The end is exclusive: "from 2 to 3" plays track 2 alone, and "from 3 to 3" is an empty range
  // and refused.
  struct Case {
    const char* play;
    uint32_t error;
  } cases[] = {
      {"play CDMUSIC from 1", platform::MCIERR_HARDWARE},  // the data track
      {"play CDMUSIC from 4", platform::MCIERR_HARDWARE},  // a file the decoder refuses
      {"play CDMUSIC from 5", platform::MCIERR_OUTOFRANGE},
      {"play CDMUSIC from 3 to 3", platform::MCIERR_OUTOFRANGE},
      {"play CDMUSIC from 0", platform::MCIERR_OUTOFRANGE},
      {"play CDMUSIC from 2 to 3", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Send(c.play), c.error) << c.play;
}

TEST_F(CdAudio, OneTrackPlaysAndNotifiesAtItsEnd) {
  HeadlessRun run;
  NotifyWindow window;
  ASSERT_EQ(Send("open cdaudio alias CDMUSIC"), 0u);
  ASSERT_EQ(Send("set CDMUSIC time format tmsf"), 0u);
  ASSERT_EQ(Send("play CDMUSIC from 2 to 3 notify", nullptr, &window), 0u);
  // Track 2 lasts 100 ms, so the notification falls between 95 and 125.
  run.Advance(95);
  EXPECT_TRUE(window.Pump().empty());
  run.Advance(30);
  ASSERT_EQ(window.Pump().size(), 1u);
  EXPECT_EQ(window.seen[0].code, platform::MCI_NOTIFY_SUCCESSFUL);
  EXPECT_EQ(window.seen[0].device, static_cast<intptr_t>(platform::MciGetDeviceID("CDMUSIC")));

  // From the second track to the end of the disc: tracks 3 and (refused) 4.
  ASSERT_EQ(Send("play CDMUSIC from 3 notify", nullptr, &window), 0u);
  // Track 3 lasts 50 ms. At 45 the count is still the 1 of the first play; at 75 the second has
  // come, so the refused track 4 neither adds time nor holds the notification back.
  run.Advance(45);
  EXPECT_EQ(window.Pump().size(), 1u);
  run.Advance(30);
  EXPECT_EQ(window.Pump().size(), 2u);
}

TEST(Media, NoTrackFilesIsNoDisc) {
  HeadlessRun run;
  platform::SetMediaFolder(audiotest::MakeTempFolder("nodisc"));
  // Opening works without a disc, and so does asking for media present; the track count and play
  // are what fail. With no alias the device goes by its type name, cdaudio.
  ASSERT_EQ(Send("open cdaudio shareable wait"), 0u);
  std::string answer;
  EXPECT_EQ(Send("status cdaudio media present wait", &answer), 0u);
  EXPECT_EQ(answer, "false");
  EXPECT_EQ(Send("status cdaudio number of tracks", &answer), platform::MCIERR_DEVICE_NOT_READY);
  EXPECT_EQ(Send("play cdaudio"), platform::MCIERR_DEVICE_NOT_READY);
  EXPECT_EQ(Send("close all"), 0u);
  // An ID of 0 means no such device: close all has released it.
  EXPECT_EQ(platform::MciGetDeviceID("cdaudio"), 0u);
}

}  // namespace
