/*
 * Starts from the built-in texts, lays the lines of a file over them, and writes back as many
 * lines as were read, followed by the bytes that came after them.
 */
#include "game/data/SystemText.h"

namespace data {

SystemText::SystemText() {
  for (size_t n = 0; n < kSystemTextCount; ++n) entries[n].text = DefaultSystemText(n);
}

const std::string& SystemText::operator[](size_t n) const {
  static const std::string kEmpty;
  // The empty string is static, so the reference returned for an index past the table outlives the
  // call.
  return n < kSystemTextCount ? entries[n].text : kEmpty;
}

void ReadSystemText(std::span<const uint8_t> bytes, SystemText& out) {
  out = SystemText();
  ByteReader r(bytes);
  size_t n = 0;
  // A short file leaves the remaining entries at their built-in text.
  while (n < kSystemTextCount && r.ReadLine(out.entries[n])) ++n;
  out.linesStored = n;
  out.trailing.assign(r.Rest().begin(), r.Rest().end());
}

Bytes WriteSystemText(const SystemText& text) {
  ByteWriter w;
  size_t count = text.linesStored < kSystemTextCount ? text.linesStored : kSystemTextCount;
  for (size_t n = 0; n < count; ++n) w.WriteLine(text.entries[n]);
  w.Raw(text.trailing);
  return w.Take();
}

}  // namespace data
