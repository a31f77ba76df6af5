/*
 * Reads numbers, raw blocks and text lines through a cursor that moves only after a length check,
 * and appends the same shapes to a growing buffer. Since the cursor cannot pass the end, the
 * unsigned subtraction in Remaining never wraps.
 */
#include "game/data/ByteIO.h"

namespace data {

bool ByteReader::U8(uint8_t& v) {
  if (Remaining() < 1) return false;
  v = bytes_[pos_++];
  return true;
}

bool ByteReader::U16(uint16_t& v) {
  if (Remaining() < 2) return false;
  v = LoadU16(bytes_.data() + pos_);
  pos_ += 2;
  return true;
}

bool ByteReader::U32(uint32_t& v) {
  if (Remaining() < 4) return false;
  v = LoadU32(bytes_.data() + pos_);
  pos_ += 4;
  return true;
}

bool ByteReader::S16(int16_t& v) {
  uint16_t u;
  if (!U16(u)) return false;
  v = static_cast<int16_t>(u);
  return true;
}

bool ByteReader::S32(int32_t& v) {
  uint32_t u;
  if (!U32(u)) return false;
  v = static_cast<int32_t>(u);
  return true;
}

bool ByteReader::Raw(uint8_t* out, size_t n) {
  if (Remaining() < n) return false;
  // A zero-length read succeeds even at the end; memcpy is skipped because an empty span may have
  // a null pointer.
  if (n) std::memcpy(out, bytes_.data() + pos_, n);
  pos_ += n;
  return true;
}

bool ByteReader::Skip(size_t n) {
  if (Remaining() < n) return false;
  pos_ += n;
  return true;
}

bool ByteReader::ReadLine(Line& out) {
  if (AtEnd()) return false;
  size_t n = 0;
  // A run of 300 bytes without a line feed comes back as two lines: 254 bytes of text plus a
  // terminator, then 44 plus a terminator.
  while (n < kMaxLineRead && pos_ + n < bytes_.size()) {
    if (bytes_[pos_ + n++] == '\n') break;
  }
  const char* p = reinterpret_cast<const char*>(bytes_.data() + pos_);
  // The AtEnd check guarantees n is at least 1, so n - 1 cannot wrap.
  out.text.assign(p, n - 1);
  out.terminator = static_cast<uint8_t>(p[n - 1]);
  pos_ += n;
  return true;
}

bool LineReadsBack(const Line& line, bool lastInFile) {
  if (line.text.find('\n') != std::string::npos) return false;
  if (line.terminator == '\n') return line.text.size() < kMaxLineRead;
  // A short text ending in another byte would run on into the following line, unless the file
  // stops there.
  return line.text.size() == kMaxLineRead - 1 || (lastInFile && line.text.size() < kMaxLineRead);
}

void ByteWriter::U16(uint16_t v) {
  out_.push_back(static_cast<uint8_t>(v));
  out_.push_back(static_cast<uint8_t>(v >> 8));
}

void ByteWriter::U32(uint32_t v) {
  for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void ByteWriter::WriteLine(const Line& l) {
  out_.insert(out_.end(), l.text.begin(), l.text.end());
  // Writes the stored terminator as it is and adds no line feed of its own.
  out_.push_back(l.terminator);
}

}  // namespace data
