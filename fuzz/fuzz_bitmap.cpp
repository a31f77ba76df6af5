// Fuzz target for the BMP reader: any bytes either give a consistent bitmap
// or a refusal, never a read outside the input. A bitmap that was read must
// survive being drawn into a surface and written back unchanged.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "game/graphics/Bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto bitmap = graphics::ReadBitmap(std::span<const uint8_t>(data, size));
  if (!bitmap) return 0;
  if (bitmap->width <= 0 || bitmap->height <= 0 || bitmap->colorCount < 0 ||
      bitmap->colorCount > 256 || bitmap->tableEntries < 0 || bitmap->tableEntries > 256 ||
      (bitmap->pixels.size() + bitmap->rgb.size()) !=
          static_cast<size_t>(bitmap->width) * bitmap->height)
    std::abort();

  platform::Palette palette{};
  for (int i = 0; i < 256; ++i) palette[i] = {uint8_t(i), uint8_t(i * 3), uint8_t(255 - i), 0};
  platform::Surface surface(bitmap->width < 64 ? bitmap->width : 64,
                            bitmap->height < 64 ? bitmap->height : 64);
  graphics::CopyDibToSurface(surface, *bitmap, palette);

  auto again = graphics::ReadBitmap(graphics::WriteBitmap(*bitmap));
  if (!again || again->pixels != bitmap->pixels || again->rgb != bitmap->rgb ||
      again->width != bitmap->width)
    std::abort();
  return 0;
}
