// OpenAL Soft's HRTF render of a 7.1 stream, for comparison only: a loopback device
// with float stereo output and HRTF on, one looping 7.1 source whose buffer holds the
// same samples the engine's benchmark hands over, rendered block by block.
#pragma once

#if defined(BVDSP_HAVE_OPENAL)

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

class OpenAlHrtfRender {
 public:
  // planar: 8 channels of frames samples each, in the slot order FL FR FC LFE BL BR SL SR,
  // which is also the channel order of OpenAL's 7.1 format.
  OpenAlHrtfRender(const float *const planar[8], int32_t frames, int32_t rate) {
    device_ = alcLoopbackOpenDeviceSOFT(nullptr);
    if (device_ == nullptr) {
      problem_ = "no loopback device";
      return;
    }
    if (!alcIsRenderFormatSupportedSOFT(device_, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
      problem_ = "float stereo loopback output not supported";
      return;
    }
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, rate, ALC_HRTF_SOFT, ALC_TRUE, 0};
    context_ = alcCreateContext(device_, attributes);
    if (context_ == nullptr || !alcMakeContextCurrent(context_)) {
      problem_ = "no context";
      return;
    }
    ALCint hrtf = 0;
    alcGetIntegerv(device_, ALC_HRTF_STATUS_SOFT, 1, &hrtf);
    if (hrtf != ALC_HRTF_ENABLED_SOFT) {
      problem_ = "HRTF not enabled (no data set?)";
      return;
    }
    if (!alIsExtensionPresent("AL_EXT_MCFORMATS")) {
      problem_ = "no 7.1 buffer format";
      return;
    }
    std::vector<float> interleaved(size_t(frames) * 8);
    for (int32_t i = 0; i < frames; ++i) {
      for (int32_t c = 0; c < 8; ++c) interleaved[size_t(i) * 8 + c] = planar[c][i];
    }
    alGenBuffers(1, &buffer_);
    alBufferData(buffer_, AL_FORMAT_71CHN32, interleaved.data(), ALsizei(interleaved.size() * sizeof(float)), rate);
    alGenSources(1, &source_);
    alSourcei(source_, AL_BUFFER, ALint(buffer_));
    alSourcei(source_, AL_LOOPING, AL_TRUE);
    alSourcePlay(source_);
    if (alGetError() != AL_NO_ERROR) {
      problem_ = "source set-up failed";
      return;
    }
    output_.resize(size_t(frames) * 2);
    ready_ = true;
  }
  ~OpenAlHrtfRender() {
    if (context_ != nullptr) {
      alcMakeContextCurrent(context_);
      if (source_ != 0) alDeleteSources(1, &source_);
      if (buffer_ != 0) alDeleteBuffers(1, &buffer_);
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context_);
    }
    if (device_ != nullptr) alcCloseDevice(device_);
  }
  bool Ready() const { return ready_; }
  const std::string &Problem() const { return problem_; }
  // One block of frames stereo frames (at most the frames given at creation).
  const float *Render(int32_t frames) {
    alcRenderSamplesSOFT(device_, output_.data(), frames);
    return output_.data();
  }

 private:
  ALCdevice *device_ = nullptr;
  ALCcontext *context_ = nullptr;
  ALuint buffer_ = 0;
  ALuint source_ = 0;
  std::vector<float> output_;
  std::string problem_;
  bool ready_ = false;
};

}  // namespace bench

#endif
