// Fonts: FreeType rendering of the configured Japanese gothic, sized and
// emboldened the way GDI treats a LOGFONT, with a glyph cache; a box-drawing
// fallback when no font file can be used.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <zlib.h>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/Cp932.h"
#include "platform/System.h"
#include "platform/text/FontFile.h"
#include "platform/text/RasterFont.h"

namespace platform {

namespace text {

int RasterFont::CharWidth(std::string_view ch) const {
  if (ch.empty()) return 0;
  if (ch.size() == 1 && static_cast<uint8_t>(ch[0]) < 0x20) return 0;
  return GlyphFor(CodePointOf(ch)).advance;
}

int RasterFont::MeasureWidth(std::string_view cp932) const {
  int w = 0;
  for (size_t i = 0; i < cp932.size();) {
    const size_t n = Cp932CharLength(cp932, i);
    w += CharWidth(cp932.substr(i, n));
    i += n;
  }
  return w;
}

namespace {

FT_Library Library() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    return lib;
  }();
  return library;
}

// Em size in pixels for a LOGFONT height: negative is the character height
// (the em), positive the cell height (ascent + descent), 0 a default.
int EmPixels(int height, double cellPerEm) {
  if (height < 0) return -height;
  if (height == 0) return 12;
  return std::max(1, static_cast<int>(std::lround(height / cellPerEm)));
}

class FreeTypeFont final : public text::RasterFont {
 public:
  // solid: rendered without smoothing, every pixel on or off.
  static std::shared_ptr<FreeTypeFont> Open(const std::string& path, const FontSpec& spec,
                                            bool solid = false) {
    FT_Library lib = Library();
    if (lib == nullptr || path.empty()) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) return nullptr;
    if (!FT_IS_SCALABLE(face)) {
      FT_Done_Face(face);
      return nullptr;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    return std::shared_ptr<FreeTypeFont>(new FreeTypeFont(face, path, spec, solid));
  }

  ~FreeTypeFont() override { FT_Done_Face(face_); }

  int Height() const override { return ascent_ + descent_; }
  int Ascent() const override { return ascent_; }
  int MaxCharWidth() const override { return maxWidth_; }
  int AveCharWidth() const override { return aveWidth_; }
  std::string FilePath() const override { return path_; }

  const text::Glyph& GlyphFor(uint32_t cp) const override {
    std::lock_guard lock(mutex_);
    auto it = cache_.find(cp);
    if (it != cache_.end()) return it->second;
    return cache_.emplace(cp, Render(cp)).first->second;
  }

 private:
  FreeTypeFont(FT_Face face, std::string path, const FontSpec& spec, bool solid)
      : face_(face), path_(std::move(path)), solid_(solid) {
    bold_ = spec.weight >= 700;
    // The cell is the ascent and descent of the OS/2 typographic metrics:
    // for the IPA gothics these add up to one em, as the Windows metrics of
    // the gothic the games were made with did, so a -16 font is 16 pixels
    // high and layouts built on the font height come out the same.
    double ascender = face->ascender, descender = -face->descender;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF) {
      if (os2->sTypoAscender > 0 && os2->sTypoDescender <= 0) {
        ascender = os2->sTypoAscender;
        descender = -os2->sTypoDescender;
      } else if (os2->usWinAscent > 0) {
        ascender = os2->usWinAscent;
        descender = os2->usWinDescent;
      }
    }
    const double units = face->units_per_EM ? face->units_per_EM : 1000;
    em_ = EmPixels(spec.height, (ascender + descender) / units);
    FT_Set_Pixel_Sizes(face_, 0, em_);
    ascent_ = static_cast<int>(std::lround(ascender * em_ / units));
    descent_ = static_cast<int>(std::lround(descender * em_ / units));
    if (ascent_ + descent_ <= 0) ascent_ = em_;
    // The widest character: the widest of the ASCII set, the half-width kana
    // and the full-width forms (all a Japanese game writes).
    maxWidth_ = 0;
    for (uint32_t cp = 0x20; cp < 0x7F; ++cp) maxWidth_ = std::max(maxWidth_, GlyphFor(cp).advance);
    for (uint32_t cp : {0xFF71u, 0xFF9Eu, 0x3042u, 0x56FDu, 0xFF37u, 0x2015u, 0x3000u, 0x25A0u})
      maxWidth_ = std::max(maxWidth_, GlyphFor(cp).advance);
    aveWidth_ = GlyphFor('x').advance;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->xAvgCharWidth > 0)
      aveWidth_ = static_cast<int>(std::lround(os2->xAvgCharWidth * em_ / units)) + (bold_ ? 1 : 0);
  }

  text::Glyph Render(uint32_t cp) const {
    text::Glyph g;
    const FT_UInt index = FT_Get_Char_Index(face_, cp);
    const FT_Int32 target = solid_ ? FT_LOAD_TARGET_MONO : FT_LOAD_DEFAULT;
    if (FT_Load_Glyph(face_, index, target | FT_LOAD_NO_BITMAP) != 0) return g;
    FT_GlyphSlot slot = face_->glyph;
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (FT_Render_Glyph(slot, solid_ ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return g;
    const FT_Bitmap& bm = slot->bitmap;
    const int w = static_cast<int>(bm.width);
    // GDI's synthetic bold: the glyph drawn twice, one pixel apart, and one
    // pixel more advance. (Emboldening the outline instead loses small
    // contours, such as the dot of an i, in fonts whose contours wind both ways.)
    const int extra = bold_ ? 1 : 0;
    g.advance += extra;
    g.width = w + (w > 0 ? extra : 0);
    g.height = static_cast<int>(bm.rows);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.coverage.assign(static_cast<size_t>(g.width) * g.height, 0);
    for (int y = 0; y < g.height; ++y) {
      const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
      uint8_t* out = &g.coverage[static_cast<size_t>(y) * g.width];
      for (int x = 0; x < w; ++x) {
        const uint8_t v = bm.pixel_mode == FT_PIXEL_MODE_MONO
                              ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0)
                              : row[x];
        out[x] = std::max(out[x], v);
        if (extra) out[x + 1] = std::max(out[x + 1], v);
      }
    }
    return g;
  }

  FT_Face face_;
  std::string path_;
  bool solid_ = false;
  bool bold_ = false;
  int em_ = 16;
  int ascent_ = 0;
  int descent_ = 0;
  int maxWidth_ = 0;
  int aveWidth_ = 0;
  mutable std::mutex mutex_;
  mutable std::unordered_map<uint32_t, text::Glyph> cache_;
};

// The look of the time's 16-dot screen fonts: double-byte characters from a
// bitmap Japanese gothic (Shinonome) where one of this size is installed, the
// others from the outline gothic without smoothing. Sizes, advances and
// metrics stay the outline font's, so every layout measures as it does with
// smooth text and each glyph is drawn inside the advance it is measured
// with. The bitmap set's Latin letters are all one width: drawn at the
// proportional advances they would crowd and overlap, so they take the
// outline gothic's own solid glyphs, as does a bitmap glyph wider than its
// advance. Half-width kana are one width in both and come from the bitmaps.
class SolidFont final : public text::RasterFont {
 public:
  SolidFont(std::shared_ptr<FreeTypeFont> outline, FT_Face wide, FT_Face narrow, bool bold)
      : outline_(std::move(outline)), wide_(wide), narrow_(narrow), bold_(bold) {}
  ~SolidFont() override {
    if (wide_) FT_Done_Face(wide_);
    if (narrow_) FT_Done_Face(narrow_);
  }

  int Height() const override { return outline_->Height(); }
  int Ascent() const override { return outline_->Ascent(); }
  int MaxCharWidth() const override { return outline_->MaxCharWidth(); }
  int AveCharWidth() const override { return outline_->AveCharWidth(); }
  std::string FilePath() const override { return outline_->FilePath(); }
  bool HasBitmaps() const { return wide_ != nullptr; }

  const text::Glyph& GlyphFor(uint32_t cp) const override {
    std::lock_guard lock(mutex_);
    auto it = cache_.find(cp);
    if (it != cache_.end()) return it->second;
    text::Glyph g = outline_->GlyphFor(cp);
    text::Glyph bitmap;
    bool kana = false;
    const bool found = FromBitmap(cp, bitmap, kana);
    if (found && kana) {
      if (bitmap.advance == g.advance) g = std::move(bitmap);
    } else if (found) {
      // Its ink centred on the outline glyph's advance, when it fits there.
      int first = bitmap.width, last = -1;
      for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x)
          if (bitmap.coverage[static_cast<size_t>(y) * bitmap.width + x] != 0) {
            first = std::min(first, x);
            last = std::max(last, x);
          }
      const int ink = last - first + 1;
      if (last >= 0 && ink <= g.advance) {
        bitmap.left = (g.advance - ink) / 2 - first;
        bitmap.advance = g.advance;
        g = std::move(bitmap);
      }
    }
    return cache_.emplace(cp, std::move(g)).first->second;
  }

 private:
  // The bitmap font's code for a character: JIS X 0208 row and cell for a
  // double-byte one, JIS X 0201 for a half-width kana (kana set). 0 for
  // other single bytes and characters outside the sets.
  static uint32_t BitmapCode(uint32_t cp, bool& kana) {
    std::string utf8;
    if (cp < 0x80) {
      utf8 = static_cast<char>(cp);
    } else if (cp < 0x800) {
      utf8 = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
    } else if (cp < 0x10000) {
      utf8 = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
              static_cast<char>(0x80 | (cp & 0x3F))};
    } else {
      return 0;
    }
    const std::string sj = Utf8ToCp932(utf8);
    kana = false;
    if (sj.size() == 1) {
      const auto b = static_cast<uint8_t>(sj[0]);
      kana = b >= 0xA1 && b <= 0xDF;
      return kana ? b : 0;
    }
    if (sj.size() != 2) return 0;
    const auto s1 = static_cast<uint8_t>(sj[0]), s2 = static_cast<uint8_t>(sj[1]);
    if (!((s1 >= 0x81 && s1 <= 0x9F) || (s1 >= 0xE0 && s1 <= 0xEF))) return 0;
    int row = (s1 - (s1 <= 0x9F ? 0x70 : 0xB0)) << 1;
    int cell;
    if (s2 < 0x9F) {
      row -= 1;
      cell = s2 - (s2 >= 0x80 ? 0x20 : 0x1F);
    } else {
      cell = s2 - 0x7E;
    }
    if (row < 0x21 || row > 0x7E || cell < 0x21 || cell > 0x7E) return 0;
    return static_cast<uint32_t>(row << 8 | cell);
  }

  bool FromBitmap(uint32_t cp, text::Glyph& g, bool& kana) const {
    if (cp == ' ' || cp == 0x3000) return false;  // blanks: nothing to draw
    const uint32_t code = BitmapCode(cp, kana);
    FT_Face face = kana ? narrow_ : wide_;
    if (code == 0 || face == nullptr) return false;
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
      return false;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_MONO) return false;
    const int w = static_cast<int>(bm.width);
    const int extra = bold_ && w > 0 ? 1 : 0;  // GDI's bold of a bitmap font: one pixel over
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6) + (bold_ ? 1 : 0);
    g.width = w + extra;
    g.height = static_cast<int>(bm.rows);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.coverage.assign(static_cast<size_t>(g.width) * g.height, 0);
    for (int y = 0; y < g.height; ++y) {
      const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
      uint8_t* out = &g.coverage[static_cast<size_t>(y) * g.width];
      for (int x = 0; x < w; ++x) {
        if (((row[x >> 3] >> (7 - (x & 7))) & 1) == 0) continue;
        out[x] = 255;
        if (extra) out[x + 1] = 255;
      }
    }
    return true;
  }

  std::shared_ptr<FreeTypeFont> outline_;
  FT_Face wide_ = nullptr;
  FT_Face narrow_ = nullptr;  // the half-width set
  bool bold_ = false;
  mutable std::mutex mutex_;
  mutable std::unordered_map<uint32_t, text::Glyph> cache_;
};

// A gzip-compressed font file, whole in memory; nullptr when it cannot be
// read. FreeType reads a compressed file as a stream that starts inflating
// again from the top whenever it has to look back, which makes the first
// drawing of each character cost milliseconds. The bytes stay for the
// program's lifetime (never freed, so that a thread still inflating one at
// exit finds them): a face made from them needs them as long as it lives.
const std::vector<uint8_t>* UncompressedFile(const std::string& path) {
  struct File {
    std::once_flag once;
    std::vector<uint8_t> bytes;
    bool ok = false;
  };
  static auto* mutex = new std::mutex;
  static auto* files = new std::map<std::string, File>;
  File* file = nullptr;
  {
    std::lock_guard lock(*mutex);
    file = &(*files)[path];
  }
  // Each file once; two files at the same time on two threads.
  std::call_once(file->once, [&] {
    constexpr size_t kLimit = 64u << 20;  // far above any bitmap font
    gzFile in = gzopen(path.c_str(), "rb");
    if (in == nullptr) return;
    std::vector<uint8_t> chunk(64 * 1024);
    int n = 0;
    while ((n = gzread(in, chunk.data(), static_cast<unsigned>(chunk.size()))) > 0 &&
           file->bytes.size() < kLimit)
      file->bytes.insert(file->bytes.end(), chunk.begin(), chunk.begin() + n);
    file->ok = n == 0 && !file->bytes.empty();
    gzclose(in);
    if (!file->ok) file->bytes = {};
  });
  return file->ok ? &file->bytes : nullptr;
}

// The Shinonome file of one pixel size (12, 14 or 16): the JIS X 0208 set,
// or (narrow) the JIS X 0201 half-width set; empty when not installed.
std::string BitmapFontFile(int em, bool narrow) {
  const char* narrowNames[] = {"shnm6x12r", "shnm7x14r", "shnm8x16r"};
  if (em != 12 && em != 14 && em != 16) return {};
  const std::string folder = text::BitmapFontFolder();
  if (folder.empty()) return {};
  return folder + "/" +
         (narrow ? std::string(narrowNames[(em - 12) / 2]) : "shnmk" + std::to_string(em)) +
         ".pcf.gz";
}

// Inflates every bitmap font file on a thread of its own, once: a window
// that first asks for another size then does not wait for its file.
void PreloadBitmapFonts() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::vector<std::string> files;
    for (int em : {16, 12, 14})
      for (bool narrow : {false, true})
        if (std::string file = BitmapFontFile(em, narrow); !file.empty()) files.push_back(file);
    if (files.empty()) return;
    std::thread([files] {
      for (const std::string& file : files) (void)UncompressedFile(file);
    }).detach();
  });
}

FT_Face OpenBitmapFace(int em, bool narrow) {
  if (Library() == nullptr) return nullptr;
  const std::string file = BitmapFontFile(em, narrow);
  if (file.empty()) return nullptr;
  const std::vector<uint8_t>* bytes = UncompressedFile(file);
  if (bytes == nullptr) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(Library(), bytes->data(), static_cast<FT_Long>(bytes->size()), 0, &face) !=
      0)
    return nullptr;
  // The raw encoding: FreeType leaves the JIS codes as they are.
  if (face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);
  return face;
}

// Without any font file: hollow boxes, half an em wide for single-byte
// characters and a full em for the others, so layout still works.
class BoxFont final : public text::RasterFont {
 public:
  explicit BoxFont(const FontSpec& spec) : em_(EmPixels(spec.height, 1.0)) {}
  int Height() const override { return em_; }
  int Ascent() const override { return em_ - em_ / 8; }
  int MaxCharWidth() const override { return em_; }
  int AveCharWidth() const override { return em_ / 2; }
  std::string FilePath() const override { return {}; }

  const text::Glyph& GlyphFor(uint32_t cp) const override {
    std::lock_guard lock(mutex_);
    const bool wide = cp >= 0x2000 && !(cp >= 0xFF61 && cp <= 0xFF9F);
    const int advance = wide ? em_ : std::max(1, em_ / 2);
    if (cp == ' ' || cp == 0x3000) {
      text::Glyph& blank = wide ? wideBlank_ : narrowBlank_;
      blank.advance = advance;
      return blank;
    }
    text::Glyph& g = wide ? wide_ : narrow_;
    if (g.advance == 0) {
      g.advance = advance;
      g.width = std::max(1, advance - 1);
      g.height = std::max(1, em_ - 2);
      g.left = 0;
      g.top = Ascent() - 1;
      g.coverage.assign(static_cast<size_t>(g.width) * g.height, 0);
      for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
          if (x == 0 || y == 0 || x == g.width - 1 || y == g.height - 1)
            g.coverage[y * g.width + x] = 255;
    }
    return g;
  }

 private:
  int em_;
  mutable std::mutex mutex_;
  mutable text::Glyph narrow_, wide_, narrowBlank_, wideBlank_;
};

}  // namespace

}  // namespace text

std::shared_ptr<Font> Font::Create(const FontSpec& spec) {
  // One object per size and weight: every window asks for the same font, and
  // the glyph cache is then shared by all of them.
  static std::mutex mutex;
  static std::map<std::tuple<int, bool, bool>, std::shared_ptr<Font>> fonts;
  std::lock_guard lock(mutex);
  const bool solid = CurrentOptions().comforts.text == TextLook::Solid;
  const auto key = std::make_tuple(spec.height, spec.weight >= 700, solid);
  if (auto it = fonts.find(key); it != fonts.end()) return it->second;
  std::shared_ptr<Font> font;
  if (auto outline = text::FreeTypeFont::Open(text::FontFilePath(), spec, solid)) {
    font = outline;
    if (solid) {
      text::PreloadBitmapFonts();
      if (FT_Face wide = text::OpenBitmapFace(outline->Height(), false))
        font = std::make_shared<text::SolidFont>(
            outline, wide, text::OpenBitmapFace(outline->Height(), true), spec.weight >= 700);
    }
  }
  if (!font) font = std::make_shared<text::BoxFont>(spec);
  fonts.emplace(key, font);
  return font;
}

}  // namespace platform
