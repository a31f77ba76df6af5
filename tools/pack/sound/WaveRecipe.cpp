// Wave recipes to wave files: tones, sweeps and noise bursts with simple
// envelopes, rendered in floating point and stored as 8- or 16-bit PCM.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/pack/sound/SoundSources.h"

namespace pack {
namespace {

// Renders a text recipe into a mono PCM wave file. CompileWaveRecipe reads the header settings,
// then adds each segment's samples into one float buffer, using a cursor for segments in sequence
// and the last start for those mixed over. Only when the text is done are the sums clamped, turned
// into 8- or 16-bit samples and passed to MakeWaveFile, which puts the RIFF header in front. The
// noise seed runs on through the segments, so their order affects the sound.
void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 0; s < 32; s += 8) out.push_back(static_cast<uint8_t>(v >> s));
}
void PutLe16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// The whole word must be a number, so 440hz is refused, as are infinity and NaN, which strtod
// itself would accept.
bool ToNumber(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() && std::isfinite(out);
}

}  // namespace

std::vector<uint8_t> MakeWaveFile(int rate, int bits, int channels,
                                  const std::vector<uint8_t>& samples) {
  std::vector<uint8_t> out;
  const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size counts what follows its own field, with the pad byte that keeps chunks even; the
  // data size further down leaves the pad out. Three sample bytes give 40 here and 3 there.
  PutLe32(out, static_cast<uint32_t>(36 + samples.size() + (samples.size() & 1)));
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLe32(out, 16);
  PutLe16(out, 1);
  PutLe16(out, static_cast<uint16_t>(channels));
  PutLe32(out, static_cast<uint32_t>(rate));
  // Bytes per second: 22050 mono samples of 16 bits make 44100.
  PutLe32(out, static_cast<uint32_t>(rate) * align);
  PutLe16(out, align);
  PutLe16(out, static_cast<uint16_t>(bits));
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  PutLe32(out, static_cast<uint32_t>(samples.size()));
  out.insert(out.end(), samples.begin(), samples.end());
  if (samples.size() & 1) out.push_back(0);
  return out;
}

bool CompileWaveRecipe(std::string_view text, const std::string& fileName,
                       std::vector<uint8_t>& wave, std::string* error) {
  int rate = 22050;
  int bits = 16;
  uint32_t seed = 12345;
  // Sums may pass 1.0 while segments are mixed; they are clamped at the end, so loud overlaps
  // clip.
  std::vector<float> mix;
  size_t cursor = 0;     // where the next segment starts
  size_t lastStart = 0;  // where the segment before started
  bool haveSegment = false;
  size_t lineNo = 0;
  size_t start = 0;
  auto fail = [&](const std::string& m) {
    if (error) *error = fileName + ":" + std::to_string(lineNo) + ": " + m;
    return false;
  };
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++lineNo;
    std::string line(text.substr(start, end - start));
    start = end + 1;
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::vector<std::string> w = SplitWords(line);
    if (w.empty()) {
      if (end == text.size()) break;
      continue;
    }
    bool over = false;
    // The plus may stand alone or be joined to the kind; both forms leave the kind in w[0].
    if (w[0] == "+") {
      over = true;
      w.erase(w.begin());
      if (w.empty()) return fail("'+' without a segment");
    } else if (w[0].size() > 1 && w[0][0] == '+') {
      over = true;
      w[0] = w[0].substr(1);
    }
    const std::string& kind = w[0];
    double value = 0;
    if (kind == "rate" || kind == "bits" || kind == "seed") {
      // Sample positions are worked out from the rate, so it may not change once a segment is in
      // the buffer.
      if (haveSegment) return fail("'" + kind + "' must come before the segments");
      if (w.size() != 2 || !ToNumber(w[1], value)) return fail("'" + kind + "' needs a number");
      if (kind == "rate") {
        if (value < 4000 || value > 96000) return fail("rate 4000..96000");
        rate = static_cast<int>(value);
      } else if (kind == "bits") {
        if (value != 8 && value != 16) return fail("bits 8 or 16");
        bits = static_cast<int>(value);
      } else {
        seed = static_cast<uint32_t>(value);
      }
    } else if (kind == "sine" || kind == "square" || kind == "saw" || kind == "triangle" ||
               kind == "noise" || kind == "silence") {
      const bool tonal = kind != "noise" && kind != "silence";
      size_t i = 1;
      double freq = 0;
      if (tonal) {
        if (w.size() < 3 || !ToNumber(w[1], freq) || freq <= 0 || freq > rate / 2.0)
          return fail(kind + " needs a frequency below half the rate and a duration");
        i = 2;
      }
      double seconds = 0;
      if (w.size() <= i || !ToNumber(w[i], seconds) || seconds <= 0 || seconds > 30)
        return fail(kind + " needs a duration of up to 30 seconds");
      ++i;
      double toFreq = freq;
      double volume = 0.8;
      double attack = 0.002;
      double decay = 0;
      double lowpass = 0;
      for (; i < w.size(); i += 2) {
        double v = 0;
        if (i + 1 >= w.size() || !ToNumber(w[i + 1], v))
          return fail("'" + w[i] + "' needs a number");
        if (w[i] == "to" && tonal) {
          if (v <= 0 || v > rate / 2.0) return fail("'to' needs a frequency below half the rate");
          toFreq = v;
        } else if (w[i] == "volume") {
          if (v < 0 || v > 1) return fail("volume 0..1");
          volume = v;
        } else if (w[i] == "attack") {
          if (v < 0 || v > seconds) return fail("attack 0..duration");
          attack = v;
        } else if (w[i] == "decay") {
          if (v < 0) return fail("decay must not be negative");
          decay = v;
        } else if (w[i] == "lowpass" && kind == "noise") {
          if (v <= 0) return fail("lowpass needs a frequency");
          lowpass = v;
        } else {
          return fail("unknown setting '" + w[i] + "' for " + kind);
        }
      }
      if (over && !haveSegment) return fail("'+' needs a segment before it");
      // Several '+' lines in a row share one start, because lastStart is then set to the same
      // begin again.
      const size_t begin = over ? lastStart : cursor;
      const size_t n = static_cast<size_t>(seconds * rate);
      // New samples are zero, which is all that a silence segment needs; the loop below is skipped
      // for it.
      if (mix.size() < begin + n) mix.resize(begin + n, 0.0f);
      double phase = 0;
      double lp = 0;
      // The share of the way the one-pole filter moves towards each new noise value: about 0.25
      // for 1000 Hz at a rate of 22050. With no lowpass it is 1, and the noise passes unfiltered.
      const double alpha = lowpass > 0 ? 1.0 - std::exp(-2.0 * M_PI * lowpass / rate) : 1.0;
      for (size_t k = 0; k < n && kind != "silence"; ++k) {
        const double t = static_cast<double>(k) / rate;
        const double f = freq + (toFreq - freq) * (static_cast<double>(k) / n);
        // The phase is summed step by step rather than computed from t, so a sweep changes pitch
        // without jumps. Halfway from 440 to 880 the step is that of 660 Hz. It stays in 0..1, as
        // the wave shapes below expect.
        phase += f / rate;
        phase -= std::floor(phase);
        double s = 0;
        if (kind == "sine") {
          s = std::sin(2 * M_PI * phase);
        } else if (kind == "square") {
          s = phase < 0.5 ? 1 : -1;
        } else if (kind == "saw") {
          s = 2 * phase - 1;
        } else if (kind == "triangle") {
          s = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
        } else {
          // The unsigned product wraps by design. The same recipe and seed give the same noise,
          // while a second burst continues the series and differs from the first.
          seed = seed * 1664525u + 1013904223u;
          // The upper 24 bits are scaled to the range from -1 up to just below 1.
          const double white = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
          lp += alpha * (white - lp);
          s = lp;
        }
        // Rise over the attack, then fade from the peak.
        double env = 1.0;
        if (attack > 0 && t < attack) {
          env = t / attack;
        } else if (decay > 0) {
          // One decay time after the attack the level is down to about 37 percent.
          env = std::exp(-(t - attack) / decay);
        }
        // A short fade at the end keeps the cut from clicking.
        const double tail = static_cast<double>(n - k) / rate;
        // The fade covers the last 3 ms, about 66 samples at 22050; the final sample keeps some
        // 1.5 percent of its level.
        if (tail < 0.003) env *= tail / 0.003;
        mix[begin + k] += static_cast<float>(s * env * volume);
      }
      lastStart = begin;
      // A short overlay does not pull the cursor back: after a 2 second tone with half a second
      // mixed over it, the next segment still starts at 2 seconds. A longer overlay pushes it on.
      cursor = std::max(cursor, begin + n);
      haveSegment = true;
    } else {
      return fail("unknown statement '" + kind + "'");
    }
    if (end == text.size()) break;
  }
  if (!haveSegment) return fail("no sound in the recipe");
  std::vector<uint8_t> samples;
  samples.reserve(mix.size() * static_cast<size_t>(bits / 8));
  for (float f : mix) {
    const float c = std::clamp(f, -1.0f, 1.0f);
    if (bits == 8) {
      // 8-bit wave samples are unsigned with silence at 128, so -1, 0 and 1 become 1, 128 and 255.
      // The 16-bit ones below are signed and stored low byte first.
      samples.push_back(static_cast<uint8_t>(std::lround(c * 127.0f) + 128));
    } else {
      const int16_t v = static_cast<int16_t>(std::lround(c * 32767.0f));
      samples.push_back(static_cast<uint8_t>(v & 0xFF));
      samples.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
  }
  wave = MakeWaveFile(rate, bits, 1, samples);
  return true;
}

}  // namespace pack
