#pragma once
// A JPEG decoded at 1/8 of its size, quickly, for a first look.
//
// At 1/8 each 8 x 8 block becomes one pixel: its average, the block's DC
// coefficient. libjpeg gets there too, but on one core, and the time goes
// into walking the Huffman-coded data, which it must do to the end to find
// each block's start. This decoder walks the data on several cores at once:
// every core but the first starts in the middle of the data, where nobody
// knows yet where a block begins, and decodes on the guess that a block
// begins there. Huffman codes fall into step within a few blocks, and
// decoding from the same bit as the same block of the MCU always gives the
// same blocks after it. So when the decoder coming from the start reaches a
// bit where a guessing decoder began a block, as the same block of the MCU,
// everything that decoder found from there on is what the first would have
// found: it is taken over, and its DC differences are summed from the
// predictors the first decoder had at that bit. Where the guess never falls
// into step, the first decoder simply goes on by itself: the result is the
// same, only slower. Where restart markers divide the data, nothing needs
// guessing: each core takes its share of the parts between them.
//
// The pixels are libjpeg's at 1/8, to the bit: luma and unsubsampled or
// 2 x 1 subsampled chroma from the 1 x 1 transform (the block's average),
// chroma subsampled 2 x 2 from libjpeg's 2 x 2 transform of its block, then
// libjpeg's colour conversion.
#include "engine/boundary.h"
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelbrin::engine::internal {

struct EighthPixels {
    int width = 0; // libjpeg's size at 1/8: the photo's size / 8, rounded up
    int height = 0;
    int bands = 0; // 1 (grey) or 3 (RGB)
    std::vector<std::uint8_t> bytes; // rows one after the other, no padding
};

// The JPEG's bytes decoded at 1/8 on up to `threads` threads. Nothing when
// the file is not one this decoder reads: only 8-bit baseline and extended
// sequential Huffman JPEGs, grey or YCbCr, in one scan, with chroma
// subsampled at most 2 x 2; and nothing when the data is damaged
// or ends early. The caller then decodes the file as usual, and libjpeg
// gives its own answer.
// `taken`, when given, counts the blocks taken over from guesses. Each
// thread gets a part of at least `smallestPart` bytes of the coded data (a
// small part costs more in guessing than it saves; the fuzz targets lower it
// to drive the threads through small files).
constexpr std::size_t kSmallestEighthPart = 256 * 1024;
std::optional<EighthPixels> decodeJpegEighth(const std::vector<std::uint8_t>& file, int threads,
    std::uint64_t* taken = nullptr, std::size_t smallestPart = kSmallestEighthPart);

// The file at `path` read whole and decoded as above.
std::optional<EighthPixels> decodeJpegFileEighth(const std::string& path, int threads);

} // namespace kelbrin::engine::internal
