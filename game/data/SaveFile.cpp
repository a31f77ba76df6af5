/*
 * Converts a saved game between its byte form and SaveData, and tells whether a given SaveData
 * would survive the trip. ReadSaveFile pulls fields in file order through a SaveReader, whose cut
 * state the helper functions share, so a long run of reads needs few checks. WriteSaveFile emits
 * the same sequence through a ByteWriter, so the two must change together. Some parts are present
 * only when an earlier value says so, and a mismatch there would shift everything after it.
 * SaveWritesBack tests those dependencies on the structure alone, without writing.
 */
#include "game/data/SaveFile.h"

#include <algorithm>

namespace data {

namespace {

// Reading stops at the first field that is not there in full; `cut` then
// names its offset and every later read fails at once.
class SaveReader {
 public:
  explicit SaveReader(std::span<const uint8_t> bytes) : r_(bytes) {}

  bool Ok() const { return !cut_; }
  size_t CutAt() const { return cutAt_; }
  size_t Offset() const { return r_.Offset(); }
  ByteReader& Reader() { return r_; }

  // The typed reads below all come through here. After a cut the callable is not run, so targets
  // keep the values they had before.
  template <class F>
  void Field(F&& read) {
    if (cut_) return;
    // Taken before the read, because a callable that reads several values may have moved on by the
    // time it fails.
    const size_t at = r_.Offset();
    if (!read(r_)) {
      cut_ = true;
      cutAt_ = at;
    }
  }
  void S32(int32_t& v) {
    Field([&](ByteReader& r) { return r.S32(v); });
  }
  void U32(uint32_t& v) {
    Field([&](ByteReader& r) { return r.U32(v); });
  }
  void S16(int16_t& v) {
    Field([&](ByteReader& r) { return r.S16(v); });
  }
  template <size_t N>
  void Fixed(std::array<uint8_t, N>& a) {
    Field([&](ByteReader& r) { return r.Fixed(a); });
  }
  // n bytes into out; a length that the rest of the file cannot hold is a cut.
  void Run(Bytes& out, size_t n) {
    Field([&](ByteReader& r) {
      // Tested before the copy: a length past the end would otherwise form an iterator beyond the
      // data.
      if (r.Remaining() < n) return false;
      out.assign(r.Rest().begin(), r.Rest().begin() + static_cast<std::ptrdiff_t>(n));
      return r.Skip(n);
    });
  }
  void ReadLine(Line& l) {
    Field([&](ByteReader& r) { return r.ReadLine(l); });
  }
  // For a value that was read in full but cannot be right. The recorded offset is the current
  // position, just after that data, and an earlier cut is kept.
  void Cut() {
    if (!cut_) {
      cut_ = true;
      cutAt_ = r_.Offset();
    }
  }

 private:
  ByteReader r_;
  bool cut_ = false;
  size_t cutAt_ = 0;
};

// The two-byte event number at 24 puts every later field at an offset that is not a multiple of
// four (26, 30, ...), so values are loaded by byte offset. The last one, at 106, ends at 110,
// where an event record continues with its own fields. EncodeCharacter must use the same offsets.
SavedCharacter DecodeCharacter(const uint8_t* p) {
  SavedCharacter c;
  auto s32 = [p](size_t o) { return static_cast<int32_t>(LoadU32(p + o)); };
  c.reference = s32(0);
  c.x = s32(4);
  c.y = s32(8);
  c.targetX = s32(12);
  c.targetY = s32(16);
  c.onScreen = s32(20);
  c.eventNumber = LoadU16(p + 24);
  c.oneShot = s32(26);
  c.facing = s32(30);
  c.movementType = s32(34);
  c.command = s32(38);
  c.graphic = s32(42);
  c.reserved = s32(46);
  c.phase = s32(50);
  c.animCounter = s32(54);
  c.animFrame = s32(58);
  c.layer = s32(62);
  c.speed = s32(66);
  c.speedCounter = s32(70);
  c.vehicle = s32(74);
  c.animType = s32(78);
  c.display = s32(82);
  c.cooldown = s32(86);
  c.routeLength = s32(90);
  c.routePos = s32(94);
  c.routeMode = s32(98);
  c.routeStep = s32(102);
  c.routeReference = s32(106);
  return c;
}

void EncodeCharacter(const SavedCharacter& c, uint8_t* p) {
  auto s32 = [p](size_t o, int32_t v) { StoreU32(p + o, static_cast<uint32_t>(v)); };
  s32(0, c.reference);
  s32(4, c.x);
  s32(8, c.y);
  s32(12, c.targetX);
  s32(16, c.targetY);
  s32(20, c.onScreen);
  StoreU16(p + 24, c.eventNumber);
  s32(26, c.oneShot);
  s32(30, c.facing);
  s32(34, c.movementType);
  s32(38, c.command);
  s32(42, c.graphic);
  s32(46, c.reserved);
  s32(50, c.phase);
  s32(54, c.animCounter);
  s32(58, c.animFrame);
  s32(62, c.layer);
  s32(66, c.speed);
  s32(70, c.speedCounter);
  s32(74, c.vehicle);
  s32(78, c.animType);
  s32(82, c.display);
  s32(86, c.cooldown);
  s32(90, c.routeLength);
  s32(94, c.routePos);
  s32(98, c.routeMode);
  s32(102, c.routeStep);
  s32(106, c.routeReference);
}

void ReadCharacter(SaveReader& in, SavedCharacter& out) {
  std::array<uint8_t, kSavedCharacterSize> raw{};
  in.Fixed(raw);
  // A record cut short leaves the target untouched instead of filling it with the zeros of raw.
  if (in.Ok()) out = DecodeCharacter(raw.data());
}

// Reads the fixed block first, since it decides what follows: an optional route, then the page
// routes, each behind a length byte. On a cut the parts already decoded stay in the record.
void ReadEventCharacter(SaveReader& in, SavedEventCharacter& out) {
  std::array<uint8_t, kSavedEventCharacterSize> raw{};
  in.Fixed(raw);
  if (!in.Ok()) return;
  const uint8_t* p = raw.data();
  out.base = DecodeCharacter(p);
  out.listReference = LoadU32(p + 110);
  out.resumeIndex = static_cast<int32_t>(LoadU32(p + 114));
  // Goes through a signed byte, so a stored 0xFF becomes -1, not 255.
  out.currentPage = static_cast<int8_t>(p[118]);
  std::copy_n(p + 119, out.pages.size(), out.pages.begin());
  for (size_t i = 0; i < kSavedPageCount; ++i)
    out.pageRouteReferences[i] = LoadU32(p + 207 + 4 * i);

  // The reference decides whether route bytes follow, not the length: with reference 0 and length
  // 12, no bytes are taken and the page routes come next.
  if (out.base.routeReference != 0) {
    // A negative length cannot be stored by any game; it is as damaged as
    // one that runs past the end.
    if (out.base.routeLength < 0) {
      in.Cut();
      return;
    }
    in.Run(out.route, static_cast<size_t>(out.base.routeLength));
  }
  for (Bytes& route : out.pageRoutes) {
    // Starts at zero so that after a cut the length is still defined. If the length byte is there
    // but its data is short, the cut lies just after that byte.
    uint8_t n = 0;
    in.Field([&](ByteReader& r) { return r.U8(n); });
    in.Run(route, n);
  }
}

void ReadMusic(SaveReader& in, SavedMusic& m) {
  in.U32(m.nameReference);
  in.U32(m.param1);
  in.U32(m.param2);
  in.ReadLine(m.name);
}

// Offsets chain without gaps: 12 + 4 + 32 gives 48, the battlers have up to 1520 (184 bytes for
// each of eight), equipment takes 1524 to 1564 at five bytes a hero, and the last reserved run
// ends at 2412 + 2004 = 4416. WriteParty repeats these numbers.
void ReadParty(SaveReader& in, SavedParty& party) {
  std::array<uint8_t, kSavedPartyBlockSize> raw{};
  in.Fixed(raw);
  if (!in.Ok()) return;
  const uint8_t* p = raw.data();
  std::copy_n(p, 12, party.reserved0.begin());
  party.fightingMembers = static_cast<int32_t>(LoadU32(p + 12));
  std::copy_n(p + 16, 32, party.reserved16.begin());
  for (size_t i = 0; i < kHeroCount; ++i)
    party.members[i] = DecodeBattler(p + 48 + kBattlerSize * i);
  party.reference = LoadU32(p + 1520);
  for (size_t h = 0; h < kHeroCount; ++h)
    std::copy_n(p + 1524 + 5 * h, 5, party.equipment[h].begin());
  for (size_t h = 0; h < kHeroCount; ++h)
    std::copy_n(p + 1564 + kSavedMagicCount * h, kSavedMagicCount, party.magicLevels[h].begin());
  std::copy_n(p + 2364, 44, party.reserved2364.begin());
  party.gold = static_cast<int32_t>(LoadU32(p + 2408));
  std::copy_n(p + 2412, 2004, party.reserved2412.begin());
}

void WriteCharacter(ByteWriter& w, const SavedCharacter& c) {
  std::array<uint8_t, kSavedCharacterSize> raw{};
  EncodeCharacter(c, raw.data());
  w.Fixed(raw);
}

// The route is written at its real size while routeLength goes out as it stands; the caller keeps
// the two equal, and SaveWritesBack tests that.
void WriteEventCharacter(ByteWriter& w, const SavedEventCharacter& c) {
  std::array<uint8_t, kSavedEventCharacterSize> raw{};
  uint8_t* p = raw.data();
  EncodeCharacter(c.base, p);
  StoreU32(p + 110, c.listReference);
  StoreU32(p + 114, static_cast<uint32_t>(c.resumeIndex));
  p[118] = static_cast<uint8_t>(c.currentPage);
  std::copy(c.pages.begin(), c.pages.end(), p + 119);
  for (size_t i = 0; i < kSavedPageCount; ++i) StoreU32(p + 207 + 4 * i, c.pageRouteReferences[i]);
  w.Fixed(raw);
  if (c.base.routeReference != 0) w.Raw(c.route);
  for (const Bytes& route : c.pageRoutes) {
    // The length has one byte, so a route of 300 bytes is stored as its first 255. Using n for
    // both the length and the data keeps the following routes in step.
    const size_t n = std::min<size_t>(route.size(), 255);
    w.U8(static_cast<uint8_t>(n));
    w.Raw(route.data(), n);
  }
}

void WriteMusic(ByteWriter& w, const SavedMusic& m) {
  w.U32(m.nameReference);
  w.U32(m.param1);
  w.U32(m.param2);
  w.WriteLine(m.name);
}

void WriteParty(ByteWriter& w, const SavedParty& party) {
  std::array<uint8_t, kSavedPartyBlockSize> raw{};
  uint8_t* p = raw.data();
  std::copy(party.reserved0.begin(), party.reserved0.end(), p);
  StoreU32(p + 12, static_cast<uint32_t>(party.fightingMembers));
  std::copy(party.reserved16.begin(), party.reserved16.end(), p + 16);
  for (size_t i = 0; i < kHeroCount; ++i)
    EncodeBattler(party.members[i], p + 48 + kBattlerSize * i);
  StoreU32(p + 1520, party.reference);
  for (size_t h = 0; h < kHeroCount; ++h)
    std::copy(party.equipment[h].begin(), party.equipment[h].end(), p + 1524 + 5 * h);
  for (size_t h = 0; h < kHeroCount; ++h)
    std::copy(party.magicLevels[h].begin(), party.magicLevels[h].end(),
              p + 1564 + kSavedMagicCount * h);
  std::copy(party.reserved2364.begin(), party.reserved2364.end(), p + 2364);
  StoreU32(p + 2408, static_cast<uint32_t>(party.gold));
  std::copy(party.reserved2412.begin(), party.reserved2412.end(), p + 2412);
  w.Fixed(raw);
}

}  // namespace

// Starts from a fresh SaveData, so after a short file the fields past the cut hold defaults and
// those before it hold what was read.
SaveReadOutcome ReadSaveFile(std::span<const uint8_t> bytes, SaveData& out) {
  out = SaveData{};
  SaveReader in(bytes);
  in.S32(out.currentMap);
  for (SavedVehicleSlot& slot : out.slots) {
    // The three values count as one field. In a file of 8 bytes the first slot starts at 4, its
    // event number is read and its map is not, and the cut is reported at 4.
    in.Field([&](ByteReader& r) {
      return r.U16(slot.eventNumber) && r.U32(slot.map) && r.U32(slot.characterReference);
    });
  }
  in.U32(out.riding);
  // Records follow the whole slot table, in slot order, for slots with a non-zero reference. The
  // Ok test stops empty records from being created after a cut; the record in which the cut falls
  // is kept.
  for (size_t i = 0; i < kSaveVehicleSlots && in.Ok(); ++i) {
    if (out.slots[i].characterReference == 0) continue;
    out.characters[i].emplace();
    ReadEventCharacter(in, *out.characters[i]);
  }
  in.S32(out.walkersShown);
  in.S32(out.partySize);
  in.Fixed(out.walkerHeroes);
  for (SavedCharacter& walker : out.walkers) ReadCharacter(in, walker);
  ReadParty(in, out.party);
  for (int16_t& count : out.items) in.S16(count);
  in.S32(out.gold);
  in.Fixed(out.flags);
  for (SavedMusic& m : out.music) ReadMusic(in, m);
  ReadMusic(in, out.currentMusic);
  for (uint32_t& t : out.transitionEffects) in.U32(t);
  in.Fixed(out.tint);
  in.Fixed(out.palette);
  for (int16_t& town : out.townList) in.S16(town);
  in.S16(out.teleportLock);
  in.S16(out.returnTown);
  in.S32(out.movementLock);

  SaveReadOutcome outcome;
  if (!in.Ok()) {
    outcome.result = SaveReadResult::Short;
    outcome.cutAt = in.CutAt();
    return outcome;
  }
  // Whatever follows the last known field is kept, so WriteSaveFile can append it unchanged.
  const std::span<const uint8_t> rest = in.Reader().Rest();
  out.trailing.assign(rest.begin(), rest.end());
  return outcome;
}

Bytes WriteSaveFile(const SaveData& save) {
  ByteWriter w;
  w.S32(save.currentMap);
  for (const SavedVehicleSlot& slot : save.slots) {
    w.U16(slot.eventNumber);
    w.U32(slot.map);
    w.U32(slot.characterReference);
  }
  w.U32(save.riding);
  for (size_t i = 0; i < kSaveVehicleSlots; ++i) {
    if (save.slots[i].characterReference == 0) continue;
    // A slot that announces a record always gets one, so the file reads back
    // in step even when the caller left the record out.
    WriteEventCharacter(w, save.characters[i] ? *save.characters[i] : SavedEventCharacter{});
  }
  w.S32(save.walkersShown);
  w.S32(save.partySize);
  w.Fixed(save.walkerHeroes);
  for (const SavedCharacter& walker : save.walkers) WriteCharacter(w, walker);
  WriteParty(w, save.party);
  for (int16_t count : save.items) w.S16(count);
  w.S32(save.gold);
  w.Fixed(save.flags);
  for (const SavedMusic& m : save.music) WriteMusic(w, m);
  WriteMusic(w, save.currentMusic);
  for (uint32_t t : save.transitionEffects) w.U32(t);
  w.Fixed(save.tint);
  w.Fixed(save.palette);
  for (int16_t town : save.townList) w.S16(town);
  w.S16(save.teleportLock);
  w.S16(save.returnTown);
  w.S32(save.movementLock);
  w.Raw(save.trailing);
  return w.Take();
}

// True when reading the output of WriteSaveFile should give the same structure again. Each test
// matches a place where the writer drops, shortens or fills in data, or where the reader would
// take a different number of bytes.
bool SaveWritesBack(const SaveData& save) {
  for (size_t i = 0; i < kSaveVehicleSlots; ++i) {
    if (save.slots[i].characterReference == 0) {
      // The writer skips this slot, so the record would be lost.
      if (save.characters[i]) return false;
      continue;
    }
    // The writer puts a default record here, so reading back would yield one the caller never had.
    if (!save.characters[i]) return false;
    const SavedEventCharacter& c = *save.characters[i];
    if (c.base.routeReference != 0) {
      // The sign is tested first, because a negative length cast to size_t would turn into a huge
      // value.
      if (c.base.routeLength < 0 || c.route.size() != static_cast<size_t>(c.base.routeLength))
        return false;
    } else if (!c.route.empty()) {
      return false;
    }
    for (const Bytes& r : c.pageRoutes)
      if (r.size() > 255) return false;
  }
  for (const SavedMusic& m : save.music)
    if (!LineReadsBack(m.name)) return false;
  return LineReadsBack(save.currentMusic.name);
}

}  // namespace data
