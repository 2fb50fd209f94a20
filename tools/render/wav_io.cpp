/*
 * Opens WAV files for reading and writing through libsndfile and turns its channel maps into
 * speaker-position bits and back. The reader's constructor does the checking: fatal problems go to
 * error_ and end it early, while mismatches between header and contents go to damage_ and leave
 * the file usable. The writer goes from its constructor through Write calls to Finish; its first
 * error sticks and makes later calls return false.
 */
#include "wav_io.h"

#include <filesystem>

#include "speaker_layout.h"
#include "wav_header.h"

namespace render {
namespace {

// Several libsndfile names share a bit, since a position may be given as LEFT or FRONT_LEFT;
// entries without a speaker bit, such as the INVALID prefill of the reader's map, give -1.
int SpeakerBitOfMapEntry(int position) {
  switch (position) {
    case SF_CHANNEL_MAP_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT: return 0;
    case SF_CHANNEL_MAP_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT: return 1;
    case SF_CHANNEL_MAP_MONO:
    case SF_CHANNEL_MAP_CENTER:
    case SF_CHANNEL_MAP_FRONT_CENTER: return 2;
    case SF_CHANNEL_MAP_LFE: return 3;
    case SF_CHANNEL_MAP_REAR_LEFT: return 4;
    case SF_CHANNEL_MAP_REAR_RIGHT: return 5;
    case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER: return 6;
    case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER: return 7;
    case SF_CHANNEL_MAP_REAR_CENTER: return 8;
    case SF_CHANNEL_MAP_SIDE_LEFT: return 9;
    case SF_CHANNEL_MAP_SIDE_RIGHT: return 10;
    case SF_CHANNEL_MAP_TOP_CENTER: return 11;
    case SF_CHANNEL_MAP_TOP_FRONT_LEFT: return 12;
    case SF_CHANNEL_MAP_TOP_FRONT_CENTER: return 13;
    case SF_CHANNEL_MAP_TOP_FRONT_RIGHT: return 14;
    case SF_CHANNEL_MAP_TOP_REAR_LEFT: return 15;
    case SF_CHANNEL_MAP_TOP_REAR_CENTER: return 16;
    case SF_CHANNEL_MAP_TOP_REAR_RIGHT: return 17;
    default: return -1;
  }
}

// libsndfile names the three front speakers of a channel mask LEFT, RIGHT and CENTER.
int MapEntryOfSpeakerBit(int bit) {
  static const int kEntries[18] = {
      SF_CHANNEL_MAP_LEFT,        SF_CHANNEL_MAP_RIGHT,               SF_CHANNEL_MAP_CENTER,
      SF_CHANNEL_MAP_LFE,         SF_CHANNEL_MAP_REAR_LEFT,           SF_CHANNEL_MAP_REAR_RIGHT,
      SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER, SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER, SF_CHANNEL_MAP_REAR_CENTER,
      SF_CHANNEL_MAP_SIDE_LEFT,   SF_CHANNEL_MAP_SIDE_RIGHT,          SF_CHANNEL_MAP_TOP_CENTER,
      SF_CHANNEL_MAP_TOP_FRONT_LEFT, SF_CHANNEL_MAP_TOP_FRONT_CENTER, SF_CHANNEL_MAP_TOP_FRONT_RIGHT,
      SF_CHANNEL_MAP_TOP_REAR_LEFT, SF_CHANNEL_MAP_TOP_REAR_CENTER,   SF_CHANNEL_MAP_TOP_REAR_RIGHT};
  return bit >= 0 && bit < 18 ? kEntries[bit] : SF_CHANNEL_MAP_INVALID;
}

// The masks split the format word into container and sample encoding, and both must match: a WAV
// holding ADPCM is refused, and so is an AIFF with 16-bit PCM.
bool IsSupportedSampleFormat(int format) {
  const int major = format & SF_FORMAT_TYPEMASK;
  const int subtype = format & SF_FORMAT_SUBMASK;
  const bool wave = major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64;
  const bool sample = subtype == SF_FORMAT_PCM_U8 || subtype == SF_FORMAT_PCM_16 || subtype == SF_FORMAT_PCM_24 ||
                      subtype == SF_FORMAT_PCM_32 || subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
  return wave && sample;
}

}  // namespace

WavReader::WavReader(const std::string &path) {
  std::error_code ec;
  // The error_code overload does not throw on a failed lookup; a path that cannot be examined also
  // counts as missing.
  if (!std::filesystem::exists(path, ec)) {
    error_ = path + ": no such file";
    return;
  }
  // info_ is zeroed by its initialiser, as libsndfile expects before a read.
  file_ = sf_open(path.c_str(), SFM_READ, &info_);
  if (!file_) {
    error_ = path + ": cannot read it as audio (" + sf_strerror(nullptr) + ")";
    return;
  }
  if (!IsSupportedSampleFormat(info_.format)) {
    error_ = path + ": unsupported sample format (WAV with 8/16/24/32-bit PCM or 32/64-bit float is supported)";
    return;
  }
  // StandardMaskForChannels has an entry for exactly these counts, so the fallback below finds one
  // bit per channel.
  if (info_.channels < 1 || info_.channels > 8) {
    error_ = path + ": " + std::to_string(info_.channels) + " channels; the engine takes at most 8";
    return;
  }
  if (info_.samplerate < 8000 || info_.samplerate > 384000) {
    error_ = path + ": unsupported sample rate " + std::to_string(info_.samplerate) + " Hz";
    return;
  }
  const WavHeaderFacts header = ReadWavHeaderFacts(path);
  // An unknown count is -1 and adds no line; 48000 frames promised against 30000 held does.
  if (header.promisedFrames > info_.frames) {
    damage_.push_back(path + ": the header promises " + std::to_string(header.promisedFrames) +
                      " frames but the file holds " + std::to_string(info_.frames) +
                      " (it is truncated); rendering those " + std::to_string(info_.frames));
  }
  // A zero mask assigns no speakers, so it is not counted as a mismatch. Mask 0x3F on two channels
  // names 6 speakers for 2.
  if (header.hasChannelMask && header.channelMask != 0 && CountBits(header.channelMask) > info_.channels) {
    damage_.push_back(path + ": the channel mask names " + std::to_string(CountBits(header.channelMask)) +
                      " speakers for " + std::to_string(info_.channels) + " channels; the first " +
                      std::to_string(info_.channels) + " are used");
  } else if (header.hasChannelMask && header.channelMask != 0 && CountBits(header.channelMask) < info_.channels) {
    damage_.push_back(path + ": the channel mask names only " + std::to_string(CountBits(header.channelMask)) +
                      " speakers for " + std::to_string(info_.channels) + " channels");
  }
  std::vector<int> map(size_t(info_.channels), SF_CHANNEL_MAP_INVALID);
  if (sf_command(file_, SFC_GET_CHANNEL_MAP_INFO, map.data(), int(map.size() * sizeof(int))) == SF_TRUE) {
    for (int position : map) speakerBits_.push_back(SpeakerBitOfMapEntry(position));
  } else {
    // Six channels without a map get 0x3F, bits 0 to 5; seven get 0x13F, bits 0 to 5 and 8.
    const uint32_t mask = StandardMaskForChannels(info_.channels);
    for (int bit = 0; bit < 32; ++bit) {
      if (mask & (1u << bit)) speakerBits_.push_back(bit);
    }
  }
}

WavReader::~WavReader() {
  if (file_) sf_close(file_);
}

int64_t WavReader::Read(float *interleaved, int64_t count) { return sf_readf_float(file_, interleaved, count); }

WavWriter::WavWriter(int fd, const std::string &name, int sampleRate, uint32_t channelMask) : name_(name) {
  std::vector<int> map;
  // Channels come in ascending bit order, which the samples given to Write must follow: 0x63F
  // makes eight channels, with bits 9 and 10 last. Bits above 17 are ignored.
  for (int bit = 0; bit < 18; ++bit) {
    if (channelMask & (1u << bit)) map.push_back(MapEntryOfSpeakerBit(bit));
  }
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = int(map.size());
  info.format = SF_FORMAT_WAVEX | SF_FORMAT_FLOAT;
  // SF_FALSE keeps sf_close from closing fd, which belongs to the caller.
  file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
  if (!file_) {
    error_ = name + ": cannot write (" + sf_strerror(nullptr) + ")";
    return;
  }
  // Has to come before the first samples, since the mask is part of the header.
  if (sf_command(file_, SFC_SET_CHANNEL_MAP_INFO, map.data(), int(map.size() * sizeof(int))) != SF_TRUE) {
    error_ = name + ": cannot record the channel mask";
  }
}

WavWriter::~WavWriter() {
  if (file_) sf_close(file_);
}

bool WavWriter::Write(const float *interleaved, int64_t frames) {
  if (!ok()) return false;
  // The count is in frames, not single samples; a short write, as on a full disk, is a failure.
  if (sf_writef_float(file_, interleaved, frames) != frames) {
    error_ = name_ + ": write failed (" + sf_strerror(file_) + ")";
    return false;
  }
  return true;
}

bool WavWriter::Finish() {
  if (!ok()) return false;
  const int status = sf_close(file_);
  // Cleared whatever the status, so the destructor does not close the handle twice.
  file_ = nullptr;
  if (status != 0) return error_ = name_ + ": cannot finish the file", false;
  return true;
}

}  // namespace render
