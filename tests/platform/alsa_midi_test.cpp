// MIDI out to an ALSA sequencer port: against a port this test makes where
// the machine has a sequencer, else the refusal the player reports.
#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <poll.h>

#include "platform/media/AlsaMidi.h"

namespace platform::media {
namespace {

TEST(AlsaMidi, NotesReachAPortOrTheRefusalSaysWhy) {
  snd_seq_t* receiver = nullptr;
  if (snd_seq_open(&receiver, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0) {
    std::string why;
    EXPECT_EQ(AlsaMidiOut::Open(128, 0, &why), nullptr);
    EXPECT_EQ(why.rfind("no ALSA sequencer (", 0), 0u) << why;
    EXPECT_NE(why.find("built-in synthesizer"), std::string::npos) << why;
    std::vector<AlsaPort> ports;
    std::string listWhy;
    EXPECT_FALSE(AlsaMidiOut::ListPorts(ports, &listWhy));
    EXPECT_EQ(listWhy, why);
    GTEST_SKIP() << "no sequencer on this machine; the refusal was checked";
  }
  snd_seq_set_client_name(receiver, "kivora test synth");
  const int port = snd_seq_create_simple_port(receiver, "in",
                                              SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                              SND_SEQ_PORT_TYPE_MIDI_GENERIC);
  ASSERT_GE(port, 0);
  const int client = snd_seq_client_id(receiver);

  std::vector<AlsaPort> ports;
  ASSERT_TRUE(AlsaMidiOut::ListPorts(ports, nullptr));
  bool listed = false;
  for (const AlsaPort& p : ports) listed = listed || (p.client == client && p.port == port);
  EXPECT_TRUE(listed);

  std::string why;
  std::unique_ptr<AlsaMidiOut> out = AlsaMidiOut::Open(client, port, &why);
  ASSERT_NE(out, nullptr) << why;
  out->Send(0x93, 60, 100);  // note on, channel 4
  out->Pitch(3, 8192 + 100);

  std::vector<snd_seq_event_t> got;
  for (int tries = 0; tries < 50 && got.size() < 2; ++tries) {
    snd_seq_event_t* ev = nullptr;
    if (snd_seq_event_input(receiver, &ev) >= 0 && ev) {
      if (ev->type == SND_SEQ_EVENT_NOTEON || ev->type == SND_SEQ_EVENT_PITCHBEND)
        got.push_back(*ev);
    } else {
      poll(nullptr, 0, 10);
    }
  }
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].data.note.channel, 3);
  EXPECT_EQ(got[0].data.note.note, 60);
  EXPECT_EQ(got[0].data.note.velocity, 100);
  EXPECT_EQ(got[1].data.control.value, 100);
  // A port that does not exist is refused with the way to find one.
  EXPECT_EQ(AlsaMidiOut::Open(client, port + 7, &why), nullptr);
  EXPECT_NE(why.find("--midi list"), std::string::npos) << why;
  out.reset();
  snd_seq_close(receiver);
}

}  // namespace
}  // namespace platform::media
