// Hand-assembled bytes for the data file tests. Written independently of the
// writers under test, so a mistake shared by reader and writer still shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fixtures {

using Bytes = std::vector<uint8_t>;

struct Builder {
  Bytes b;
  Builder& u8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  Builder& u16(uint16_t v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
  }
  Builder& u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
    return *this;
  }
  // Raw text, no terminator.
  Builder& raw(std::string_view s) {
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  // A text field of n bytes, zero padded.
  Builder& field(std::string_view s, size_t n) {
    Bytes f(n, 0);
    for (size_t i = 0; i < s.size() && i < n; ++i) f[i] = static_cast<uint8_t>(s[i]);
    b.insert(b.end(), f.begin(), f.end());
    return *this;
  }
  Builder& line(std::string_view s) { return raw(s).u8('\n'); }
  Builder& fill(size_t n, uint8_t v) {
    b.insert(b.end(), n, v);
    return *this;
  }
  Builder& append(const Bytes& other) {
    b.insert(b.end(), other.begin(), other.end());
    return *this;
  }
  size_t size() const { return b.size(); }
};

inline void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}
inline void Put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// A 933-byte hero record: every byte is its offset's low byte, then the named
// fields are written over it, so misplaced fields show as wrong values.
inline Bytes HeroBytes(uint32_t seed) {
  Bytes h(933);
  for (size_t i = 0; i < h.size(); ++i) h[i] = static_cast<uint8_t>((i * 7 + seed) & 0xFF);
  Put32(h, 0x000, 10 + seed);  // graphic
  Put32(h, 0x004, seed & 1);   // in starting party
  for (size_t i = 0; i < 20; ++i) h[0x008 + i] = 0;
  h[0x008] = 'H';
  h[0x009] = static_cast<uint8_t>('0' + seed);
  Put32(h, 0x01C, 1 + seed);                    // level
  Put32(h, 0x020, 100 + seed);                  // hp
  Put32(h, 0x024, 200 + seed);                  // mp
  Put32(h, 0x028, 300 + seed);                  // vitality
  Put32(h, 0x02C, 400 + seed);                  // strength
  Put32(h, 0x030, 500 + seed);                  // intelligence
  Put32(h, 0x034, 600 + seed);                  // agility
  Put32(h, 0x038, 700 + seed);                  // luck
  Put32(h, 0x03C, 800 + seed);                  // attack
  Put32(h, 0x040, 0x5A000000u | (900 + seed));  // defence; top byte doubles as growth[0][0]
  return h;
}

// The fixed part of a project file up to the start position.
struct ProjectSpec {
  std::string version = "0.96";
  int musicEntries = 12;
  uint32_t systemWord = 0x30000 | 45;
  uint32_t startMap = 1, startX = 2, startY = 3;
};

inline Bytes FixedPart(const ProjectSpec& s = {}) {
  Builder p;
  p.field("RPG header text", 30);
  p.field(s.version, 5);
  for (int i = 0; i < s.musicEntries; ++i) {
    p.u32(40 + i).u32(0x00010002u + i);
    p.line("music" + std::to_string(i) + ".mid");
  }
  p.u32(1).u32(2).u32(3);   // transition effects
  p.field("\x89\x7e", 21);  // currency "円"
  p.u32(99);                // item cap
  p.u32(s.systemWord);
  for (uint32_t h = 0; h < 8; ++h) p.append(HeroBytes(h));
  for (int i = 0; i < 100; ++i) p.u16(static_cast<uint16_t>(i * 3));  // starting items
  p.u32(1234);                                                        // gold
  p.u32(s.startMap).u32(s.startX).u32(s.startY);
  return p.b;
}

// An 81-byte map header.
struct MapHeader {
  std::string name = "map";
  uint32_t kind = 0;
  uint32_t areaX = 0, areaY = 0;
  uint16_t width = 0, height = 0;
  uint32_t destMap = 0;
  uint16_t next = 0, child = 0;
  uint32_t destX = 0, destY = 0;
  uint16_t encounter0 = 0;
};

inline Bytes MapHeaderBytes(const MapHeader& h) {
  Builder m;
  m.field(h.name, 21);
  m.u32(0xDEADBEEF);  // reserved
  m.u32(h.kind).u32(h.areaX).u32(h.areaY).u16(h.width).u16(h.height).u32(h.destMap);
  m.u16(h.next).u16(h.child);
  m.u32(0xCAFEF00D);  // reserved
  m.u32(h.destX).u32(h.destY);
  m.u16(h.encounter0);
  for (int i = 1; i < 10; ++i) m.u16(static_cast<uint16_t>(i));
  return m.b;
}

}  // namespace fixtures
