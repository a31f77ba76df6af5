// The AVI writer.
#include "tools/pack/Avi.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace pack {

namespace {

// Builds a whole 8-bit AVI movie with optional PCM sound in one growing byte buffer. The pictures
// are encoded first, as run-length data or raw bottom-up rows, because the headers need the
// largest encoded size. Headers, interleaved picture and sound chunks and the index are then
// appended in file order. Each chunk is opened with a zero size that is patched when it is closed,
// so chunks must be closed innermost first.
class Writer {
 public:
  std::vector<uint8_t> out;
  void U8(uint8_t v) { out.push_back(v); }
  void U16(uint32_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  // Copies exactly four bytes, without the terminator, so t must hold at least four characters.
  void Tag(const char* t) { out.insert(out.end(), t, t + 4); }
  void Bytes(const std::vector<uint8_t>& b) { out.insert(out.end(), b.begin(), b.end()); }
  // Starts a chunk (or a LIST with its type); End fills in its size.
  size_t Begin(const char* tag, const char* listType = nullptr) {
    Tag(tag);
    const size_t at = out.size();
    U32(0);
    if (listType) Tag(listType);
    return at;
  }
  // `at` is the offset of the size field, so the stored size leaves out the tag and the field
  // itself but includes a list type. The pad byte comes after the size is taken: a 5-byte payload
  // stores 5 yet fills 6 bytes, and only the enclosing chunks count the extra one.
  void End(size_t at) {
    const uint32_t size = static_cast<uint32_t>(out.size() - at - 4);
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(size >> (8 * i));
    if (out.size() & 1) U8(0);  // chunks are padded to an even length
  }
};

std::vector<uint8_t> RawRows(const Image& image) {
  // Rows are rounded up to a multiple of four bytes: width 5 gives a stride of 8, with three zero
  // bytes at the end.
  const int stride = (image.width + 3) & ~3;
  std::vector<uint8_t> rows(static_cast<size_t>(stride) * image.height, 0);
  for (int y = 0; y < image.height; ++y)
    std::memcpy(rows.data() + static_cast<size_t>(image.height - 1 - y) * stride,
                image.pixels.data() + static_cast<size_t>(y) * image.width,
                static_cast<size_t>(image.width));
  return rows;
}

}  // namespace

// Writes the bottom row first. A row 7 7 7 7 1 2 3 becomes 4 7 (a run), then 0 3 1 2 3 0 (literals
// and a pad byte), then the end mark.
std::vector<uint8_t> EncodeRle8(const Image& image) {
  std::vector<uint8_t> out;
  for (int y = image.height - 1; y >= 0; --y) {
    const uint8_t* row = image.pixels.data() + static_cast<size_t>(y) * image.width;
    auto runAt = [&](int x) {
      // The count has to fit in one byte, so 300 equal pixels become runs of 255 and 45.
      int n = 1;
      while (x + n < image.width && n < 255 && row[x + n] == row[x]) ++n;
      return n;
    };
    int x = 0;
    while (x < image.width) {
      const int n = runAt(x);
      if (n >= 3) {
        out.push_back(static_cast<uint8_t>(n));
        out.push_back(row[x]);
        x += n;
        continue;
      }
      // Pixels that do not repeat go as they are (absolute mode: at least
      // three, padded to an even count of bytes).
      int end = x;
      while (end < image.width && end - x < 255 && runAt(end) < 3) ++end;
      const int count = end - x;
      // After a zero byte, the values 0, 1 and 2 are escape codes, not counts, so one or two
      // literals are written as runs of length one.
      if (count < 3) {
        for (int i = 0; i < count; ++i) {
          out.push_back(1);
          out.push_back(row[x + i]);
        }
      } else {
        out.push_back(0);
        out.push_back(static_cast<uint8_t>(count));
        out.insert(out.end(), row + x, row + end);
        if (count & 1) out.push_back(0);
      }
      x = end;
    }
    out.push_back(0);
    out.push_back(y == 0 ? 1 : 0);  // end of line, or of the picture
  }
  return out;
}

// Needs at least one picture and an fps above zero. The size and colour table of the first picture
// are used for the whole movie, so the others must match it.
std::vector<uint8_t> WriteAvi8(const std::vector<Image>& frames, int fps, bool rle,
                               const AviSound* sound) {
  Writer w;
  const Image& first = frames.front();
  const int width = first.width, height = first.height;
  std::vector<std::vector<uint8_t>> pictures;
  size_t largest = 0;
  for (const Image& f : frames) {
    pictures.push_back(rle ? EncodeRle8(f) : RawRows(f));
    largest = std::max(largest, pictures.back().size());
  }
  const bool withSound = sound && !sound->samples.empty();
  // Bytes per sample across all channels: 16-bit stereo gives 4.
  const uint32_t align = withSound ? static_cast<uint32_t>(sound->channels * sound->bits / 8) : 0;
  const uint32_t bytesPerSecond = withSound ? static_cast<uint32_t>(sound->rate) * align : 0;
  // The sound is cut into one piece per picture, so that both arrive together.
  std::vector<std::pair<size_t, size_t>> pieces;
  if (withSound) {
    const size_t total = sound->samples.size() / align;
    for (size_t i = 0; i < frames.size(); ++i) {
      // Neighbouring pieces share a boundary, so rounding loses no samples: 10 samples over 3
      // pictures split into 0-3, 3-6 and 6-10.
      const size_t from = total * i / frames.size(), to = total * (i + 1) / frames.size();
      pieces.emplace_back(from * align, (to - from) * align);
    }
  }

  const size_t riff = w.Begin("RIFF", "AVI ");
  const size_t hdrl = w.Begin("LIST", "hdrl");
  const size_t avih = w.Begin("avih");
  // Microseconds per picture, rounded down: 15 fps gives 66666. The stream header below keeps the
  // exact rate as fps over 1.
  w.U32(1000000 / static_cast<uint32_t>(fps));
  w.U32(static_cast<uint32_t>(largest) * static_cast<uint32_t>(fps) + bytesPerSecond);
  w.U32(0);
  w.U32(0x10);  // has an index
  w.U32(static_cast<uint32_t>(frames.size()));
  w.U32(0);
  w.U32(withSound ? 2 : 1);
  w.U32(static_cast<uint32_t>(largest));
  w.U32(static_cast<uint32_t>(width));
  w.U32(static_cast<uint32_t>(height));
  for (int i = 0; i < 4; ++i) w.U32(0);
  w.End(avih);

  const size_t vstrl = w.Begin("LIST", "strl");
  const size_t vstrh = w.Begin("strh");
  w.Tag("vids");
  w.U32(0);  // the handler: the format says it
  w.U32(0);
  w.U16(0);
  w.U16(0);
  w.U32(0);
  w.U32(1);
  w.U32(static_cast<uint32_t>(fps));
  w.U32(0);
  w.U32(static_cast<uint32_t>(frames.size()));
  w.U32(static_cast<uint32_t>(largest));
  w.U32(0xFFFFFFFFu);
  w.U32(0);
  w.U16(0);
  w.U16(0);
  w.U16(static_cast<uint32_t>(width));
  w.U16(static_cast<uint32_t>(height));
  w.End(vstrh);
  const size_t vstrf = w.Begin("strf");
  w.U32(40);
  w.U32(static_cast<uint32_t>(width));
  w.U32(static_cast<uint32_t>(height));  // bottom-up rows
  w.U16(1);
  w.U16(8);
  w.U32(rle ? 1 : 0);  // BI_RLE8 or BI_RGB
  // Run-length pictures differ in size, so the largest one is announced.
  w.U32(static_cast<uint32_t>(rle ? largest : pictures.front().size()));
  w.U32(0);
  w.U32(0);
  w.U32(256);
  w.U32(0);
  w.out.insert(w.out.end(), first.colorTable.begin(), first.colorTable.end());
  w.End(vstrf);
  w.End(vstrl);

  if (withSound) {
    const size_t astrl = w.Begin("LIST", "strl");
    const size_t astrh = w.Begin("strh");
    w.Tag("auds");
    w.U32(0);
    w.U32(0);
    w.U16(0);
    w.U16(0);
    w.U32(0);
    // Rate divided by scale gives samples per second, so the length below is counted in samples,
    // not bytes.
    w.U32(align);
    w.U32(bytesPerSecond);
    w.U32(0);
    w.U32(static_cast<uint32_t>(sound->samples.size() / align));
    w.U32(bytesPerSecond);
    w.U32(0xFFFFFFFFu);
    w.U32(align);
    for (int i = 0; i < 4; ++i) w.U16(0);
    w.End(astrh);
    const size_t astrf = w.Begin("strf");
    w.U16(1);  // PCM
    w.U16(static_cast<uint32_t>(sound->channels));
    w.U32(static_cast<uint32_t>(sound->rate));
    w.U32(bytesPerSecond);
    w.U16(align);
    w.U16(static_cast<uint32_t>(sound->bits));
    w.U16(0);
    w.End(astrf);
    w.End(astrl);
  }
  w.End(hdrl);

  struct IndexEntry {
    const char* tag;
    uint32_t offset, size;
  };
  std::vector<IndexEntry> index;
  const size_t movi = w.Begin("LIST", "movi");
  // `movi` is the offset of the list's size field and the type follows it, which puts the first
  // chunk at offset 4.
  const size_t moviType = movi + 4;  // offsets count from the "movi" type
  for (size_t i = 0; i < frames.size(); ++i) {
    const char* vtag = rle ? "00dc" : "00db";
    // Taken before the chunk is opened, so the offset points at its tag; the size leaves out
    // header and padding.
    index.push_back({vtag, static_cast<uint32_t>(w.out.size() - moviType),
                     static_cast<uint32_t>(pictures[i].size())});
    const size_t c = w.Begin(vtag);
    w.Bytes(pictures[i]);
    w.End(c);
    // With fewer samples than pictures some pieces are empty; these get neither a chunk nor an
    // index entry.
    if (withSound && pieces[i].second > 0) {
      index.push_back({"01wb", static_cast<uint32_t>(w.out.size() - moviType),
                       static_cast<uint32_t>(pieces[i].second)});
      const size_t a = w.Begin("01wb");
      w.out.insert(
          w.out.end(), sound->samples.begin() + static_cast<std::ptrdiff_t>(pieces[i].first),
          sound->samples.begin() + static_cast<std::ptrdiff_t>(pieces[i].first + pieces[i].second));
      w.End(a);
    }
  }
  w.End(movi);
  const size_t idx1 = w.Begin("idx1");
  for (const IndexEntry& e : index) {
    w.Tag(e.tag);
    w.U32(0x10);  // every picture is a key frame
    w.U32(e.offset);
    w.U32(e.size);
  }
  w.End(idx1);
  // Closed last, so that the outer size covers the headers, the data and the index.
  w.End(riff);
  return w.out;
}

}  // namespace pack
