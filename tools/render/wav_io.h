// WAV reading and writing through libsndfile. The writer works on a temporary file
// beside the destination and moves it into place only when the render succeeded, so a
// failed run never leaves a partial output file behind.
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

 private:
  SNDFILE *file_ = nullptr;
  SF_INFO info_{};
  std::vector<int> speakerBits_;
  std::string error_;
};

class WavWriter {
 public:
  // Float samples, WAVE_FORMAT_EXTENSIBLE with the given channel mask.
  WavWriter(const std::string &path, int sampleRate, uint32_t channelMask);
  ~WavWriter();  // removes the temporary file unless Commit() succeeded
  WavWriter(const WavWriter &) = delete;
  WavWriter &operator=(const WavWriter &) = delete;

  bool ok() const { return error_.empty(); }
  const std::string &error() const { return error_; }
  bool Write(const float *interleaved, int64_t frames);
  // Closes the file and moves it to its destination.
  bool Commit();

 private:
  std::string path_;
  std::string temporaryPath_;
  SNDFILE *file_ = nullptr;
  bool committed_ = false;
  std::string error_;
};

}  // namespace render
