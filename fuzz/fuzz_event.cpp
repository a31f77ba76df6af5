// Event files: any bytes read without reading past them; a file read without
// damage writes back into one that reads the same.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <span>

#include "game/data/EventFile.h"

// Parses the input twice, header alone and then whole, and aborts if the results differ, refusals
// included. A file read as Ok must keep within its size limits, then survive a write and a second
// read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  data::EventHeader header;
  const data::EventReadResult headResult = data::ReadEventHeader(bytes, header);
  data::EventFile file;
  const data::EventReadResult result = data::ReadEventFile(bytes, file);
  if (headResult != result) std::abort();
  if (result != data::EventReadResult::Ok) return 0;
  if (file.routes.size() > data::kEventRouteSlots) std::abort();
  for (int p = 0; p < data::kPageCount; ++p) {
    if (file.commands[p].size() * data::kEventCommandSize > size) std::abort();
  }
  std::set<int> slots;
  for (const data::EventString& s : file.strings) slots.insert(s.slot);
  // Two strings sharing slot 5 leave one set entry against two strings, so such a file skips the
  // round trip.
  if (file.problems.Any() || slots.size() != file.strings.size()) return 0;

  const data::Bytes written = data::WriteEventFile(file);
  data::EventFile again;
  if (data::ReadEventFile(written, again) != data::EventReadResult::Ok) std::abort();
  // Parsed fields are compared, not bytes, so the written file may be laid out differently from
  // the input.
  if (again.header.pages.raw != file.header.pages.raw ||
      again.header.pageRoutes != file.header.pageRoutes || again.commands != file.commands ||
      again.texts != file.texts || again.routes != file.routes || again.problems.Any()) {
    std::abort();
  }
  return 0;
}
