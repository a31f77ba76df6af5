// CHARA.DAT, ITEM.DAT, MAGIC.DAT and EPARTY.DAT: the first byte picks the
// file, the rest is its content. Reading never faults and writing gives the
// same bytes back.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "game/data/Database.h"

namespace {

template <typename File, typename Read, typename Write>
void RoundTrip(std::span<const uint8_t> bytes, Read read, Write write) {
  File file;
  read(bytes, file);
  data::Bytes written = write(file);
  if (!std::equal(written.begin(), written.end(), bytes.begin(), bytes.end())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::span<const uint8_t> bytes(data + 1, size - 1);
  switch (data[0] % 4) {
    case 0:
      RoundTrip<data::MonsterFile>(bytes, data::ReadMonsterFile, data::WriteMonsterFile);
      break;
    case 1:
      RoundTrip<data::ItemFile>(bytes, data::ReadItemFile, data::WriteItemFile);
      break;
    case 2:
      RoundTrip<data::MagicFile>(bytes, data::ReadMagicFile, data::WriteMagicFile);
      break;
    default: {
      data::EnemyPartyFile file;
      data::ReadEnemyPartyFile(bytes, file);
      for (const data::EnemyParty& p : file.records)
        if (p.SlotsUsed() < 0 || p.SlotsUsed() > 10) std::abort();
      RoundTrip<data::EnemyPartyFile>(bytes, data::ReadEnemyPartyFile, data::WriteEnemyPartyFile);
      break;
    }
  }
  return 0;
}
