/*
 * bvdsp: the public interface of the audio-effects engine.
 *
 * A host loads the library, creates an engine instance with BVDSPAPI_Initialize,
 * negotiates formats, places components in slots 0..99, sets parameters as
 * little-endian byte payloads and calls BVDSPAPI_Process once per block on its
 * audio thread. Everything crosses this boundary as the two records below and
 * plain integers, floats and byte buffers. No export throws.
 *
 * Threads: BVDSPAPI_Process (and, with its own handshake, BVDSPAPI_Record) may run
 * on a real-time thread at the same time as any other export except
 * BVDSPAPI_Initialize and BVDSPAPI_Free. The remaining exports are control calls,
 * made one at a time.
 */
#ifndef BVDSP_H
#define BVDSP_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define BVDSP_API /* exported through the module definition file */
#else
#define BVDSP_API __attribute__((visibility("default")))
#endif

/* Speaker-position bits of StreamFormat.ChannelMask that the engine works with. */
#define BVDSP_SPEAKER_FRONT_LEFT 0x1u
#define BVDSP_SPEAKER_FRONT_RIGHT 0x2u
#define BVDSP_SPEAKER_FRONT_CENTER 0x4u
#define BVDSP_SPEAKER_LOW_FREQUENCY 0x8u
#define BVDSP_SPEAKER_BACK_LEFT 0x10u
#define BVDSP_SPEAKER_BACK_RIGHT 0x20u
#define BVDSP_SPEAKER_SIDE_LEFT 0x200u
#define BVDSP_SPEAKER_SIDE_RIGHT 0x400u

#define BVDSP_MAX_CHANNELS 8
#define BVDSP_MAX_FRAMES 512
#define BVDSP_MAX_COMPONENTS 100

/* Component types of BVDSPAPI_CreateComponent. */
#define BVDSP_COMPONENT_CHANNEL_MAPPER 0
#define BVDSP_COMPONENT_SURROUND_VIRTUALIZER 1

/* The host type of an audio processing object of the platform's audio stack. */
#define BVDSP_HOST_TYPE_AUDIO_PROCESSING_OBJECT 3

/* A stream format: 32 bytes, little-endian, no gaps. */
typedef struct StreamFormat {
  int32_t ChannelCount;      /* compared signed; 0 or below: no channels; at most 8 */
  uint32_t ChannelMask;      /* speaker-position bits */
  int32_t Frames;            /* samples per channel of the block; at most 512 */
  uint32_t SampleRate;       /* Hz */
  uint8_t ChannelToSlot[8];  /* speaker slot of the k-th set bit of the mask */
  uint8_t SlotToSpeaker[8];  /* per slot: one plus the bit number of its speaker, 0 = none */
} StreamFormat;

/* One block handed to BVDSPAPI_Process: 24 bytes. */
typedef struct AudioBlock {
  float **Channels;          /* eight planar buffers in speaker-slot order, processed in place */
  uint64_t HostValue;        /* the host's; handed on unchanged */
  uint32_t Mode;             /* a solo component runs only while it is 0 */
  uint32_t Reserved;
} AudioBlock;

/* The engine instance: opaque to the host. */
typedef struct DspInstance DspInstance;

BVDSP_API DspInstance *BVDSPAPI_Initialize(uint32_t Flags, const char *PlatformName,
                                           const char *CommandLine, uint64_t HostValue1,
                                           uint64_t HostValue2, int32_t HostType);
BVDSP_API void BVDSPAPI_Free(DspInstance *Instance);
BVDSP_API uint32_t BVDSPAPI_IsInputFormatSupported(DspInstance *Instance, StreamFormat *Input,
                                                   const StreamFormat *Output);
BVDSP_API uint32_t BVDSPAPI_IsOutputFormatSupported(DspInstance *Instance, StreamFormat *Output,
                                                    const StreamFormat *Input);
BVDSP_API uint32_t BVDSPAPI_SetIOFormat(DspInstance *Instance, const StreamFormat *Input,
                                        const StreamFormat *Output);
BVDSP_API void BVDSPAPI_SetInputGain(DspInstance *Instance, float Gain);
BVDSP_API void BVDSPAPI_CreateComponent(DspInstance *Instance, int32_t ComponentType,
                                        int32_t ComponentId, int32_t SampleRate,
                                        int32_t RecordSampleRate);
BVDSP_API void BVDSPAPI_DisposeComponent(DspInstance *Instance, int32_t ComponentType,
                                         int32_t ComponentId);
BVDSP_API void BVDSPAPI_Clear(DspInstance *Instance, int32_t ComponentId);
BVDSP_API void BVDSPAPI_OnIdle(DspInstance *Instance);
BVDSP_API void BVDSPAPI_Process(DspInstance *Instance, const AudioBlock *Block,
                                const StreamFormat *Input, const StreamFormat *Output);
BVDSP_API uint32_t BVDSPAPI_ReadWriteData(DspInstance *Instance, int32_t ComponentId,
                                          int32_t DataId, const uint8_t *Input,
                                          uint32_t InputSize, uint8_t *Output);
BVDSP_API void BVDSPAPI_Record(DspInstance *Instance, uint64_t Value1, uint64_t Value2);
BVDSP_API uint32_t BVDSPAPI_SetParameter(DspInstance *Instance, int32_t ComponentId,
                                         int32_t ParameterId, uint32_t Reserved,
                                         const uint8_t *Payload, uint32_t PayloadSize);

#ifdef __cplusplus
} /* extern "C" */

static_assert(sizeof(StreamFormat) == 32, "StreamFormat is 32 bytes");
static_assert(offsetof(StreamFormat, ChannelMask) == 4, "StreamFormat layout");
static_assert(offsetof(StreamFormat, Frames) == 8, "StreamFormat layout");
static_assert(offsetof(StreamFormat, SampleRate) == 12, "StreamFormat layout");
static_assert(offsetof(StreamFormat, ChannelToSlot) == 16, "StreamFormat layout");
static_assert(offsetof(StreamFormat, SlotToSpeaker) == 24, "StreamFormat layout");
static_assert(sizeof(AudioBlock) == 24, "AudioBlock is 24 bytes");
static_assert(offsetof(AudioBlock, HostValue) == 8, "AudioBlock layout");
static_assert(offsetof(AudioBlock, Mode) == 16, "AudioBlock layout");
static_assert(offsetof(AudioBlock, Reserved) == 20, "AudioBlock layout");
#else
_Static_assert(sizeof(StreamFormat) == 32, "StreamFormat is 32 bytes");
_Static_assert(sizeof(AudioBlock) == 24, "AudioBlock is 24 bytes");
#endif

#endif /* BVDSP_H */
