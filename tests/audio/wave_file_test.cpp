// The RIFF wave reader: what it takes from a good file, and the broken files
// it refuses without reading past their end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/audio/WaveFile.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the value low byte first, as RIFF stores its numbers: 22050, which is 0x5622, becomes 22
// 56 00 00 in hex.
void Le32(Bytes& b, uint32_t v) {
  for (int s = 0; s < 32; s += 8) b.push_back(static_cast<uint8_t>(v >> s));
}
void Le16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// With `claimed` left negative, the header gives the body's true size and an odd body gets its pad
// byte. A `claimed` value of 0 or more is written as it stands and adds no pad, so the header can
// lie about the bytes that follow. `id` must hold at least four characters, because four are
// copied.
void Chunk(Bytes& b, const char* id, const Bytes& body, int64_t claimed = -1) {
  b.insert(b.end(), id, id + 4);
  Le32(b, claimed < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(claimed));
  b.insert(b.end(), body.begin(), body.end());
  if (claimed < 0 && (body.size() & 1)) b.push_back(0);  // pad byte
}
// Builds the body of a fmt chunk: 16 bytes plain, or 18 plus the extra bytes when `withExtraSize`
// is set. Without that flag `extra` is ignored. The bytes per second are derived from rate and
// align, so 22050 with an align of 4 gives 88200.
Bytes Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t align, uint16_t bits,
          const Bytes& extra = {}, bool withExtraSize = false) {
  Bytes f;
  Le16(f, tag);
  Le16(f, channels);
  Le32(f, rate);
  Le32(f, rate * align);
  Le16(f, align);
  Le16(f, bits);
  if (withExtraSize) {
    Le16(f, static_cast<uint16_t>(extra.size()));
    f.insert(f.end(), extra.begin(), extra.end());
  }
  return f;
}
// The default size counts the four form bytes and the contents, but not the eight bytes of "RIFF"
// and the size itself. A `claimed` size replaces it and leaves the contents untouched.
Bytes Riff(const char* form, const Bytes& contents, int64_t claimed = -1) {
  Bytes b = {'R', 'I', 'F', 'F'};
  Le32(b,
       claimed < 0 ? static_cast<uint32_t>(contents.size() + 4) : static_cast<uint32_t>(claimed));
  b.insert(b.end(), form, form + 4);
  b.insert(b.end(), contents.begin(), contents.end());
  return b;
}

TEST(WaveFile, ReadsFormatAndDataPastOtherChunks) {
  Bytes c;
  Chunk(c, "LIST", {'I', 'N', 'F', 'O', 'x'});  // odd size: a pad byte follows
  Chunk(c, "fmt ", Fmt(1, 2, 22050, 4, 16));
  Chunk(c, "fact", {1, 2, 3, 4});
  Chunk(c, "data", {10, 20, 30, 40, 50, 60, 70, 80});
  audio::WaveData w;
  std::string error;
  ASSERT_TRUE(audio::ReadWaveFile(Riff("WAVE", c), w, &error)) << error;
  EXPECT_EQ(w.format.formatTag, 1);
  EXPECT_EQ(w.format.channels, 2);
  EXPECT_EQ(w.format.samplesPerSec, 22050u);
  EXPECT_EQ(w.format.blockAlign, 4);
  EXPECT_EQ(w.format.bitsPerSample, 16);
  EXPECT_TRUE(w.format.extra.empty());
  EXPECT_EQ(w.data, (Bytes{10, 20, 30, 40, 50, 60, 70, 80}));
}

TEST(WaveFile, OtherFormatsKeepTheirExtraBytes) {
  // IMA ADPCM: tag 0x11 with two extra bytes (samples per block).
  Bytes c;
  // The two extra bytes are 0x01F9, or 505: a 256-byte mono block has a 4-byte header carrying one
  // sample, then 252 bytes of two samples each.
  Chunk(c, "fmt ", Fmt(0x11, 1, 22050, 256, 4, {0xF9, 0x01}, true));
  Chunk(c, "data", Bytes(256, 0x55));
  audio::WaveData w;
  ASSERT_TRUE(audio::ReadWaveFile(Riff("WAVE", c), w));
  EXPECT_EQ(w.format.formatTag, 0x11);
  EXPECT_EQ(w.format.extra, (Bytes{0xF9, 0x01}));
  EXPECT_EQ(w.data.size(), 256u);
}

// The extra bytes of an extensible format: valid bits, channel mask and the
// sub-format GUID {tag-0000-0010-8000-00AA00389B71} (or another tail).
Bytes Extensible(uint16_t validBits, uint32_t mask, uint16_t subTag, bool baseGuid = true) {
  Bytes e;
  Le16(e, validBits);
  Le32(e, mask);
  Le16(e, subTag);
  // These 14 bytes complete the 16-byte GUID that `subTag` begins. With the valid bits and the
  // mask before it, the extra part is 2 + 4 + 16 = 22 bytes long.
  const Bytes tail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                      0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  e.insert(e.end(), tail.begin(), tail.end());
  // Turning the last byte from 0x71 into 0x8E is enough to leave the family, while the sub-tag in
  // front still reads the same. A reader that looks at the sub-tag alone fails this case.
  if (!baseGuid) e.back() ^= 0xFF;
  return e;
}

TEST(WaveFile, ExtensibleFormatsReadAsTheirSubFormat) {
  struct Case {
    const char* what;
    uint16_t channels, align, bits;
    Bytes extra;
    // Sub-formats 1 and 3 replace the extensible tag; for the other rows the reader must keep it.
    uint16_t tag;  // as read
  };
  const Case cases[] = {
      // As sox writes 24-bit mono: the front-centre mask.
      {"24-bit PCM, mono", 1, 3, 24, Extensible(24, 4, 1), 1},
      {"16-bit PCM, stereo", 2, 4, 16, Extensible(16, 3, 1), 1},
      {"20 valid bits in 24", 2, 6, 24, Extensible(20, 3, 1), 1},
      {"32-bit float, stereo", 2, 8, 32, Extensible(32, 3, 3), 3},
      {"ADPCM inside", 1, 256, 4, Extensible(4, 4, 0x11), audio::kWaveFormatExtensible},
      {"a GUID of another family", 1, 3, 24, Extensible(24, 4, 1, false),
       audio::kWaveFormatExtensible},
      {"extra bytes too short for a GUID", 1, 3, 24, Bytes{24, 0, 4, 0, 0, 0},
       audio::kWaveFormatExtensible},
  };
  for (const Case& t : cases) {
    Bytes c;
    Chunk(c, "fmt ",
          Fmt(audio::kWaveFormatExtensible, t.channels, 22050, t.align, t.bits, t.extra, true));
    Chunk(c, "fact", {2, 0, 0, 0});
    // Two whole blocks, so the expected size follows the alignment: 6 bytes for an align of 3, 512
    // for 256.
    Chunk(c, "data", Bytes(2u * t.align, 0x11));
    audio::WaveData w;
    std::string error;
    ASSERT_TRUE(audio::ReadWaveFile(Riff("WAVE", c), w, &error)) << t.what << ": " << error;
    EXPECT_EQ(w.format.formatTag, t.tag) << t.what;
    EXPECT_EQ(w.format.channels, t.channels) << t.what;
    // The container size is what counts: 20 valid bits stored in 24 read as 24.
    EXPECT_EQ(w.format.bitsPerSample, t.bits) << t.what;
    // The extra bytes survive even where the tag was replaced, so the valid bits and the mask can
    // still be found there.
    EXPECT_EQ(w.format.extra, t.extra) << t.what;
    EXPECT_EQ(w.data.size(), 2u * t.align) << t.what;
  }
}

TEST(WaveFile, RiffSizeBeyondTheFileIsBoundedByTheFile) {
  Bytes c;
  Chunk(c, "fmt ", Fmt(1, 1, 11025, 1, 8));
  Chunk(c, "data", {1, 2, 3, 4});
  audio::WaveData w;
  // The file is 48 bytes long: 12 of RIFF header, 24 of fmt chunk and 12 of data chunk. Just the
  // outer size is false here; the data chunk's own size is true and must be honoured.
  ASSERT_TRUE(audio::ReadWaveFile(Riff("WAVE", c, 0x7FFFFFF0), w));
  EXPECT_EQ(w.data.size(), 4u);
}

TEST(WaveFile, RefusesBrokenFiles) {
  const Bytes fmt = Fmt(1, 1, 11025, 1, 8);
  struct Case {
    const char* what;
    Bytes file;
  };
  std::vector<Case> cases;
  {
    Bytes c;
    Chunk(c, "fmt ", fmt);
    Chunk(c, "data", {1, 2});
    cases.push_back({"RIFF with another form", Riff("AVI ", c)});
    Bytes notRiff = Riff("WAVE", c);
    std::memcpy(notRiff.data(), "RIFX", 4);
    cases.push_back({"not RIFF", notRiff});
    Bytes cut = Riff("WAVE", c);
    // Ten bytes leave the form at two of its four letters.
    cut.resize(10);
    cases.push_back({"cut inside the header", cut});
  }
  {
    Bytes c;
    Chunk(c, "data", {1, 2});
    cases.push_back({"no fmt chunk", Riff("WAVE", c)});
  }
  {
    Bytes c;
    // Fourteen bytes end just before the bits per sample. The chunk's size says 14 as well, so the
    // chunk itself is consistent and merely too short.
    Chunk(c, "fmt ", Bytes(fmt.begin(), fmt.begin() + 14));
    Chunk(c, "data", {1, 2});
    cases.push_back({"fmt chunk shorter than 16", Riff("WAVE", c)});
  }
  {
    Bytes c;
    Chunk(c, "fmt ", Fmt(1, 1, 11025, 0, 8));
    Chunk(c, "data", {1, 2});
    cases.push_back({"zero block alignment", Riff("WAVE", c)});
  }
  {
    Bytes c;
    Chunk(c, "fmt ", fmt);
    cases.push_back({"no data chunk", Riff("WAVE", c)});
  }
  {
    Bytes c;
    Chunk(c, "fmt ", fmt);
    // Claiming 5 with four bytes present ends exactly one byte past the file, which catches a
    // bound that is off by one.
    Chunk(c, "data", {1, 2, 3, 4}, 5);
    cases.push_back({"data chunk one byte longer than the file", Riff("WAVE", c)});
    Bytes huge;
    Chunk(huge, "fmt ", fmt);
    // The body starts at offset 44. Added in 32 bits, 44 + 0xFFFFFFF0 wraps round to 28, which
    // would look like an end inside the file.
    Chunk(huge, "data", {1, 2, 3, 4}, 0xFFFFFFF0);
    cases.push_back({"huge data chunk", Riff("WAVE", huge)});
  }
  {
    Bytes c;
    Chunk(c, "fmt ", fmt, 0x10000);
    cases.push_back({"fmt chunk claims more than the file", Riff("WAVE", c)});
  }
  {
    Bytes c;
    Chunk(c, "fmt ", Fmt(0x11, 1, 22050, 256, 4, {0xF9, 0x01}, true));
    // Index 24 is the low byte of the extra size, after 8 bytes of chunk header and 16 of format
    // fields. It goes from 2 to 40 while the chunk still holds two extra bytes.
    c[8 + 16] = 40;  // the extra size now runs past the chunk
    Chunk(c, "data", {1, 2});
    cases.push_back({"extra bytes past the fmt chunk", Riff("WAVE", c)});
  }
  {
    Bytes c;
    Chunk(c, "fmt ", fmt);
    // The RIFF size given below is 28: the form, the fmt header and its 16 bytes. It therefore
    // ends right where this chunk begins, although the bytes are present in the file.
    Chunk(c, "data", {1, 2});
    // The RIFF ends before the data chunk: it is outside the wave.
    cases.push_back({"data chunk after the RIFF's end", Riff("WAVE", c, 4 + 8 + 16)});
  }
  // A refusal has three parts: the false result, a text in `error`, and no samples left in the
  // output.
  for (const Case& c : cases) {
    audio::WaveData w;
    std::string error;
    EXPECT_FALSE(audio::ReadWaveFile(c.file, w, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_TRUE(w.data.empty()) << c.what;
  }
}

TEST(WaveFile, MissingFileFails) {
  audio::WaveData w;
  // The explicit std::string picks the overload that takes a path; the other tests pass the file's
  // bytes.
  EXPECT_FALSE(audio::ReadWaveFile(std::string("/nonexistent/x.wav"), w));
}

}  // namespace
