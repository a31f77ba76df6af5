/*
 * Turns MIDI channel messages into ALSA sequencer events and sends them to one connected port.
 * Open makes a sequencer client with a port of its own and subscribes the chosen port to it; Send
 * then addresses its events to the subscribers, so it needs no destination. Pitch and Silence are
 * built on Send, and the destructor silences the synthesizer before closing the handle. ListPorts
 * opens a client for the length of the query, and ListMidiOutputs prints what it finds.
 */
#include "platform/media/AlsaMidi.h"

#include <alsa/asoundlib.h>

#include <cstdio>

#include "platform/Media.h"

namespace platform::media {

// Keeps the ALSA types out of the header. Open fills in both fields before handing the object out,
// and Send relies on that without checking.
struct AlsaMidiOut::Impl {
  snd_seq_t* seq = nullptr;
  int port = -1;
};

namespace {

// ALSA prints its own complaints to stderr unless told otherwise; ours say
// what the player will do about them.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

// The error handler is set for the whole process, not just for this handle. On success the caller
// owns the handle and must close it.
snd_seq_t* OpenSequencer(int mode, std::string* error) {
  snd_lib_error_set_handler(&Quiet);
  snd_seq_t* seq = nullptr;
  const int rc = snd_seq_open(&seq, "default", mode, 0);
  if (rc < 0) {
    if (error)
      *error = std::string("no ALSA sequencer (") + snd_strerror(rc) +
               "); load the snd-seq kernel module or use the built-in synthesizer";
    return nullptr;
  }
  snd_seq_set_client_name(seq, "Kivora");
  return seq;
}

}  // namespace

AlsaMidiOut::~AlsaMidiOut() {
  if (impl_ && impl_->seq) {
    // Silence has to come before the close, as it still sends through the handle. Without it,
    // notes held at that moment would go on sounding in the synthesizer.
    Silence();
    snd_seq_close(impl_->seq);
  }
}

std::unique_ptr<AlsaMidiOut> AlsaMidiOut::Open(int client, int port, std::string* error) {
  snd_seq_t* seq = OpenSequencer(SND_SEQ_OPEN_OUTPUT, error);
  if (seq == nullptr) return nullptr;
  // The port sends, which ALSA sees as others reading from it. SUBS_READ allows the subscription
  // that snd_seq_connect_to makes below.
  const int own = snd_seq_create_simple_port(
      seq, "Kivora music", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
      SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  if (own < 0) {
    if (error) *error = std::string("cannot make an ALSA port: ") + snd_strerror(own);
    // No AlsaMidiOut owns the handle yet, so each failure from here on closes it by hand.
    snd_seq_close(seq);
    return nullptr;
  }
  const int rc = snd_seq_connect_to(seq, own, client, port);
  if (rc < 0) {
    if (error)
      *error = "cannot connect to the ALSA port " + std::to_string(client) + ":" +
               std::to_string(port) + " (" + snd_strerror(rc) +
               "); kivora --midi list shows the ports";
    snd_seq_close(seq);
    return nullptr;
  }
  std::unique_ptr<AlsaMidiOut> out(new AlsaMidiOut);
  out->impl_ = std::make_unique<Impl>();
  out->impl_->seq = seq;
  out->impl_->port = own;
  return out;
}

bool AlsaMidiOut::ListPorts(std::vector<AlsaPort>& ports, std::string* error) {
  ports.clear();
  snd_seq_t* seq = OpenSequencer(SND_SEQ_OPEN_OUTPUT, error);
  if (seq == nullptr) return false;
  snd_seq_client_info_t* ci = nullptr;
  snd_seq_port_info_t* pi = nullptr;
  snd_seq_client_info_alloca(&ci);
  snd_seq_port_info_alloca(&pi);
  // The query moves on to the next number above the one stored, so -1 makes it start with client
  // 0.
  snd_seq_client_info_set_client(ci, -1);
  const int self = snd_seq_client_id(seq);
  while (snd_seq_query_next_client(seq, ci) >= 0) {
    const int client = snd_seq_client_info_get_client(ci);
    // Opening the sequencer made this program a client as well, which must not be offered as an
    // output. The system client carries ALSA's own timer and announcements and plays no music.
    if (client == self || client == SND_SEQ_CLIENT_SYSTEM) continue;
    snd_seq_port_info_set_client(pi, client);
    // The port goes back to -1 for each client; otherwise the search would go on from the last
    // port number of the client before.
    snd_seq_port_info_set_port(pi, -1);
    while (snd_seq_query_next_port(seq, pi) >= 0) {
      const unsigned caps = snd_seq_port_info_get_capability(pi);
      const unsigned want = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
      // Both bits are required, since Open reaches a port by subscription and then writes to it. A
      // port marked NO_EXPORT asks not to be connected from outside.
      if ((caps & want) != want || (caps & SND_SEQ_PORT_CAP_NO_EXPORT)) continue;
      ports.push_back({client, snd_seq_port_info_get_port(pi), snd_seq_client_info_get_name(ci),
                       snd_seq_port_info_get_name(pi)});
    }
  }
  snd_seq_close(seq);
  return true;
}

void AlsaMidiOut::Send(uint8_t status, uint8_t data1, uint8_t data2) {
  snd_seq_event_t ev;
  snd_seq_ev_clear(&ev);
  const int ch = status & 0x0F;
  switch (status & 0xF0) {
    case 0x80:
      snd_seq_ev_set_noteoff(&ev, ch, data1, data2);
      break;
    case 0x90:
      snd_seq_ev_set_noteon(&ev, ch, data1, data2);
      break;
    case 0xA0:
      snd_seq_ev_set_keypress(&ev, ch, data1, data2);
      break;
    case 0xB0:
      snd_seq_ev_set_controller(&ev, ch, data1, data2);
      break;
    case 0xC0:
      snd_seq_ev_set_pgmchange(&ev, ch, data1);
      break;
    case 0xD0:
      snd_seq_ev_set_chanpress(&ev, ch, data1);
      break;
    case 0xE0:
      // The two 7-bit halves make a value of 0..16383, which ALSA wants centred on 0: data bytes 0
      // and 64 give 8192 - 8192 = 0, the rest position.
      snd_seq_ev_set_pitchbend(&ev, ch, ((data2 << 7) | data1) - 8192);
      break;
    default:
      // System messages (0xF0 and up) and bytes below 0x80 are not channel messages and are
      // dropped.
      return;
  }
  snd_seq_ev_set_source(&ev, impl_->port);
  snd_seq_ev_set_subs(&ev);
  // Direct events skip ALSA's queues, and output_direct skips the library's buffer, so the event
  // leaves at once and needs no drain call.
  snd_seq_ev_set_direct(&ev);
  snd_seq_event_output_direct(impl_->seq, &ev);
}

void AlsaMidiOut::Pitch(int channel, int value) {
  // Clamped before it is split, so that neither data byte goes beyond 7 bits. 8192 becomes 0 and
  // 64, and 16383 becomes 127 and 127.
  value = value < 0 ? 0 : value > 16383 ? 16383 : value;
  Send(static_cast<uint8_t>(0xE0 | (channel & 0x0F)), static_cast<uint8_t>(value & 0x7F),
       static_cast<uint8_t>(value >> 7));
}

void AlsaMidiOut::Silence() {
  for (int ch = 0; ch < 16; ++ch) {
    // The order matters for notes held by the sustain pedal: they may ring on after all notes off,
    // the controller reset lifts the pedal, and all sound off cuts whatever is still fading.
    Send(static_cast<uint8_t>(0xB0 | ch), 123, 0);  // all notes off
    Send(static_cast<uint8_t>(0xB0 | ch), 121, 0);  // reset controllers
    Send(static_cast<uint8_t>(0xB0 | ch), 120, 0);  // all sound off
  }
}

}  // namespace platform::media

namespace platform {

// Returns 1 when there is no sequencer and 0 otherwise, in the manner of a program's exit code. A
// sequencer without usable ports is not a failure; the list then says so.
int ListMidiOutputs() {
  std::vector<media::AlsaPort> ports;
  std::string error;
  if (!media::AlsaMidiOut::ListPorts(ports, &error)) {
    std::fprintf(stderr, "kivora: %s\n", error.c_str());
    return 1;
  }
  std::printf("MIDI outputs (kivora --midi alsa:CLIENT:PORT):\n");
  std::printf("  synth        the built-in synthesizer with a SoundFont (default)\n");
  for (const media::AlsaPort& p : ports)
    std::printf("  alsa:%d:%d  %s: %s\n", p.client, p.port, p.clientName.c_str(),
                p.portName.c_str());
  if (ports.empty()) std::printf("  (no ALSA sequencer port takes MIDI now)\n");
  return 0;
}

}  // namespace platform
