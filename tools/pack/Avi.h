// AVI files of 8-bit pictures, the kind of movie the player plays: one video
// stream of Microsoft RLE (run-length coded) or uncompressed 8-bit frames
// with one palette, and optionally one PCM sound stream, interleaved picture
// by picture, with an index.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/pack/Bmp.h"

namespace pack {

struct AviSound {
  int rate = 22050;
  int bits = 16;
  int channels = 1;
  std::vector<uint8_t> samples;  // interleaved, little-endian
};

// Every frame has the size and palette of the first. rle chooses Microsoft
// RLE over uncompressed frames.
std::vector<uint8_t> WriteAvi8(const std::vector<Image>& frames, int framesPerSecond, bool rle,
                               const AviSound* sound);

// The rows of an 8-bit picture coded as RLE8 (bottom row first): runs of one
// colour, an end-of-line mark after each row, an end-of-picture mark.
std::vector<uint8_t> EncodeRle8(const Image& image);

}  // namespace pack
