// MIDI out to an ALSA sequencer port: a hardware synthesizer behind a MIDI
// interface, or a synthesizer program the user runs. The music's timing stays
// ours; each event is sent the moment it is due.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::media {

struct AlsaPort {
  int client = 0;
  int port = 0;
  std::string clientName;
  std::string portName;
};

class AlsaMidiOut {
 public:
  ~AlsaMidiOut();
  // Connects to client:port; nullptr with the reason when it cannot.
  static std::unique_ptr<AlsaMidiOut> Open(int client, int port, std::string* error);
  // The ports that take MIDI; false with the reason without a sequencer.
  static bool ListPorts(std::vector<AlsaPort>& ports, std::string* error);

  // One channel message: status (0x80..0xEF) and its data bytes.
  void Send(uint8_t status, uint8_t data1, uint8_t data2);
  void Pitch(int channel, int value);  // 0..16383, 8192 in the middle
  // Every note off and every controller back at rest, on every channel.
  void Silence();

 private:
  AlsaMidiOut() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::media
