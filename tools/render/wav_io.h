// WAV reading and writing through libsndfile. The writer writes into a file descriptor
// that an OutputFile owns; where the file lands is the OutputFile's business.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sndfile.h>

namespace render {

class WavReader {
 public:
  // On failure ok() is false and error() says why (missing, unreadable, unsupported).
  explicit WavReader(const std::string &path);
  ~WavReader();
  WavReader(const WavReader &) = delete;
  WavReader &operator=(const WavReader &) = delete;

  bool ok() const { return error_.empty(); }
  const std::string &error() const { return error_; }
  int sampleRate() const { return info_.samplerate; }
  int channels() const { return info_.channels; }
  int64_t frames() const { return info_.frames; }
  // Speaker-position bit of each channel (from the file's channel mask, or the usual
  // layout for the channel count); -1 where a channel names no position.
  const std::vector<int> &channelSpeakerBits() const { return speakerBits_; }
  // Reads up to count interleaved frames; returns the frames read.
  int64_t Read(float *interleaved, int64_t count);
  // What the file's header promises that its contents do not hold (fewer frames than its
  // data chunk names, a channel mask that names another number of speakers than there
  // are channels), one line each.
  const std::vector<std::string> &damage() const { return damage_; }

 private:
  SNDFILE *file_ = nullptr;
  SF_INFO info_{};
  std::vector<int> speakerBits_;
  std::vector<std::string> damage_;
  std::string error_;
};

class WavWriter {
 public:
  // Float samples, WAVE_FORMAT_EXTENSIBLE with the given channel mask, into fd (which
  // stays open; it must be seekable). name is used in messages only.
  WavWriter(int fd, const std::string &name, int sampleRate, uint32_t channelMask);
  ~WavWriter();
  WavWriter(const WavWriter &) = delete;
  WavWriter &operator=(const WavWriter &) = delete;

  bool ok() const { return error_.empty(); }
  const std::string &error() const { return error_; }
  bool Write(const float *interleaved, int64_t frames);
  // Completes the header; the file is whole once this returned true.
  bool Finish();

 private:
  std::string name_;
  SNDFILE *file_ = nullptr;
  std::string error_;
};

}  // namespace render
