// Event files: any bytes read without reading past them; a file read without
// damage writes back into one that reads the same.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <span>

#include "game/field/EventFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  field::EventHeader header;
  const field::EventReadResult headResult = field::ReadEventHeader(bytes, header);
  field::EventFile file;
  const field::EventReadResult result = field::ReadEventFile(bytes, file);
  if (headResult != result) std::abort();
  if (result != field::EventReadResult::Ok) return 0;
  if (file.routes.size() > field::kEventRouteSlots) std::abort();
  for (int p = 0; p < field::kPageCount; ++p) {
    if (file.commands[p].size() * field::kEventCommandSize > size) std::abort();
  }
  std::set<int> slots;
  for (const field::EventString& s : file.strings) slots.insert(s.slot);
  if (file.problems.Any() || slots.size() != file.strings.size()) return 0;

  const field::Bytes written = field::WriteEventFile(file);
  field::EventFile again;
  if (field::ReadEventFile(written, again) != field::EventReadResult::Ok) std::abort();
  if (again.header.pages.raw != file.header.pages.raw ||
      again.header.pageRoutes != file.header.pageRoutes || again.commands != file.commands ||
      again.texts != file.texts || again.routes != file.routes || again.problems.Any()) {
    std::abort();
  }
  return 0;
}
