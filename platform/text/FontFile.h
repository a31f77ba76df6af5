// Finding the font file and turning CP932 characters into code points; shared
// by the FreeType font and the text layout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::text {

// The Japanese gothic to draw with (IPAPGothic, else IPAGothic, else any font
// for Japanese, else any font); "" when fontconfig knows no font at all.
// Looked up once. KIVORA_FONT_FILE, when set to a readable file, wins.
const std::string& FontFilePath();

// The folder of the 16-dot bitmap gothic (xfonts-shinonome), "" when it is
// not installed or KIVORA_BITMAP_FONTS is "none". KIVORA_BITMAP_FONTS may
// name another folder.
std::string BitmapFontFolder();

// The Unicode code point of one CP932 character (one or two bytes); U+FFFD
// when it has none.
uint32_t CodePointOf(std::string_view cp932Char);

}  // namespace platform::text
