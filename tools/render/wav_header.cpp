/*
 * Walks a WAV file's chunks up to the data chunk and collects the frame count and channel mask
 * that its header states. It stops at the data chunk, after 64 chunks or at the end of the file,
 * so a fmt or ds64 chunk placed after the data is not seen.
 */
#include "wav_header.h"

#include <cstring>
#include <fstream>

namespace render {
namespace {

uint64_t Little(const unsigned char *bytes, int count) {
  uint64_t value = 0;
  // The last byte is the highest: 44 AC gives 0xAC44.
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

}  // namespace

WavHeaderFacts ReadWavHeaderFacts(const std::string &path) {
  WavHeaderFacts facts;
  std::ifstream in(path, std::ios::binary);
  unsigned char riff[12];
  if (!in.read(reinterpret_cast<char *>(riff), 12) || std::memcmp(riff + 8, "WAVE", 4) != 0) return facts;
  const bool rf64 = std::memcmp(riff, "RF64", 4) == 0 || std::memcmp(riff, "BW64", 4) == 0;
  if (!rf64 && std::memcmp(riff, "RIFF", 4) != 0) return facts;

  uint64_t ds64DataBytes = 0;
  unsigned blockAlign = 0;
  for (int chunks = 0; chunks < 64; ++chunks) {
    unsigned char head[8];
    if (!in.read(reinterpret_cast<char *>(head), 8)) break;
    const uint64_t size = Little(head + 4, 4);
    // Chunks are padded to even length, so a size of 5 moves on 6 bytes.
    const std::streamoff next = std::streamoff(in.tellg()) + std::streamoff(size + (size & 1));
    unsigned char body[40] = {};
    in.read(reinterpret_cast<char *>(body), std::streamsize(size < sizeof body ? size : sizeof body));
    if (std::memcmp(head, "ds64", 4) == 0 && size >= 16) ds64DataBytes = Little(body + 8, 8);
    if (std::memcmp(head, "fmt ", 4) == 0 && size >= 16) {
      blockAlign = unsigned(Little(body + 12, 2));
      if (Little(body, 2) == 0xFFFE && size >= 24) {
        facts.hasChannelMask = true;
        facts.channelMask = uint32_t(Little(body + 20, 4));
      }
    }
    if (std::memcmp(head, "data", 4) == 0) {
      uint64_t bytes = size;
      // RF64 sets the 32-bit size to all ones and keeps the real one in ds64.
      if (rf64 && size == 0xFFFFFFFFu) bytes = ds64DataBytes;
      // 0 and 0xFFFFFFFF are what streaming writers leave when they cannot seek back.
      const bool placeholder = !rf64 && (size == 0 || size == 0xFFFFFFFFu);
      if (blockAlign > 0 && !placeholder) facts.promisedFrames = int64_t(bytes / blockAlign);
      break;
    }
    // A short body read sets the fail bit, and seekg would then do nothing.
    in.clear();
    in.seekg(next);
  }
  return facts;
}

}  // namespace render
