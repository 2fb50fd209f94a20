/*
 * bvdsp: the public interface of the audio-effects engine.
 *
 * A host loads the library, creates an engine instance with BVDSPAPI_Initialize,
 * negotiates formats, places components in slots 0..99, sets parameters as
 * little-endian byte payloads and calls BVDSPAPI_Process once per block on its
 * audio thread. Everything crosses this boundary as the two records below and
 * plain integers, floats and byte buffers. No export throws and none reports an
 * error: a call with a bad argument (a null pointer, an id out of range, an empty
 * slot, a short payload) has no effect and answers 0 where it has a result.
 *
 * This header is C99 and C++11 (or later); nothing else is needed to use the
 * library.
 *
 * ---------------------------------------------------------------------------------
 * First sound: 7.1 in, headphone stereo out through the surround virtualizer
 * ---------------------------------------------------------------------------------
 *   1. DspInstance *dsp = BVDSPAPI_Initialize(0, "my host", NULL, 0, 0, 0);
 *   2. Formats: input {8, BVDSP_LAYOUT_7_1, frames, rate}, output {2,
 *      BVDSP_LAYOUT_STEREO, frames, rate}; ask BVDSPAPI_IsInputFormatSupported and
 *      BVDSPAPI_IsOutputFormatSupported, then BVDSPAPI_SetIOFormat.
 *   3. BVDSPAPI_CreateComponent(dsp, BVDSP_COMPONENT_SURROUND_VIRTUALIZER, 0, rate, rate);
 *   4. Set the component input gain, parameter -11, to 1.0f. A new component has an
 *      input gain of 0.0 and passes silence until this is set.
 *   5. Switch the virtualizer on, virtualizer parameter 2 with the byte 1. While it is
 *      off the component only folds its input down to the output layout.
 *   6. Optionally design the LFE low-pass (virtualizer parameter 10); until then the
 *      LFE adds nothing to the rendered signal.
 *   7. Per block: fill the eight slot buffers (silence where the layout has no
 *      speaker), call BVDSPAPI_Process, read front left and front right.
 *   8. BVDSPAPI_DisposeComponent(dsp, 1, 0); BVDSPAPI_Free(dsp).
 * A float payload is the IEEE-754 single in little-endian byte order; on a
 * little-endian machine memcpy of a float gives it.
 *
 * ---------------------------------------------------------------------------------
 * Threads
 * ---------------------------------------------------------------------------------
 * Instances are independent: calls on different instances may run at the same time.
 * Per instance there is one audio thread and control calls:
 *   - BVDSPAPI_Process (the audio thread) and BVDSPAPI_Record may run at the same
 *     time as any other export except BVDSPAPI_Initialize and BVDSPAPI_Free. Both are
 *     real-time safe: no allocation, no lock, no system call, no waiting. Each is
 *     called from one thread at a time.
 *   - Every other export is a control call: make them one at a time (the engine does
 *     not order control calls among themselves) and never from the audio thread.
 *     They may allocate and may spin briefly on the audio thread's progress, as listed
 *     with each function.
 *   - BVDSPAPI_Initialize and BVDSPAPI_Free run while nothing else uses the instance.
 * Control calls never lock against the audio thread; they meet it through atomic
 * handshake flags. A block that arrives while a component is being created or
 * disposed is passed through untouched; a component whose filters are being reloaded
 * leaves its block unrendered. A single setting (a gain, a switch) takes effect at the
 * audio thread's next read of it, which may fall inside a block; a set of values that
 * belong together (a filter design, a group's settings, the test tone) takes effect
 * between two blocks.
 *
 * ---------------------------------------------------------------------------------
 * What a block goes through (BVDSPAPI_Process)
 * ---------------------------------------------------------------------------------
 * In order: the instance input gain, the components in ascending slot order (or the
 * solo component alone), the post gain, with effects off the effects-off chain
 * (speaker-layout conversion, optional high-pass, attenuation of -4.8 dB by default),
 * mute, the output gain and the solo boost (x2). With C the output ChannelCount, the
 * instance gains, mute and boost work on the first C slot buffers; the input gain
 * too, although it runs before the components, so scale a 7.1 input to a stereo
 * output with the component input gain (-11) instead. Each component applies its own
 * input gain to the first input-ChannelCount buffers first and updates its peak
 * meters last. In channel-map-only mode the engine only folds the input into the
 * output layout: no gain, no mute, no component.
 *
 * Diagnostics: with host type 3 and logging switched on, the configuration calls
 * write a trace to the debugger output and the engine's log pipe. Writing it never
 * holds a call up: a line the pipe cannot take at once is lost.
 */
#ifndef BVDSP_H
#define BVDSP_H

#include <stddef.h>
#include <stdint.h>

#define BVDSP_VERSION_MAJOR 1
#define BVDSP_VERSION_MINOR 0
#define BVDSP_VERSION_PATCH 0

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define BVDSP_API /* exported through the module definition file */
#elif defined(__GNUC__)
#define BVDSP_API __attribute__((visibility("default")))
#else
#define BVDSP_API
#endif

/* Speaker-position bits of StreamFormat.ChannelMask that the engine works with. The
 * eight channel buffers of a block always hold these speakers in this order (speaker
 * slots 0..7: FL, FR, FC, LFE, BL, BR, SL, SR), whatever the layout. Other bits of a
 * mask name no speaker the engine processes. */
#define BVDSP_SPEAKER_FRONT_LEFT 0x1u
#define BVDSP_SPEAKER_FRONT_RIGHT 0x2u
#define BVDSP_SPEAKER_FRONT_CENTER 0x4u
#define BVDSP_SPEAKER_LOW_FREQUENCY 0x8u
#define BVDSP_SPEAKER_BACK_LEFT 0x10u
#define BVDSP_SPEAKER_BACK_RIGHT 0x20u
#define BVDSP_SPEAKER_SIDE_LEFT 0x200u
#define BVDSP_SPEAKER_SIDE_RIGHT 0x400u

/* The layouts the surround virtualizer renders from (5.1 with back speakers, 7.1)
 * and to (stereo). */
#define BVDSP_LAYOUT_STEREO 0x3u
#define BVDSP_LAYOUT_5_1_BACK 0x3Fu
#define BVDSP_LAYOUT_7_1 0x63Fu

#define BVDSP_MAX_CHANNELS 8
#define BVDSP_MAX_FRAMES 512
#define BVDSP_MAX_COMPONENTS 100

/* Component types of BVDSPAPI_CreateComponent. */
#define BVDSP_COMPONENT_CHANNEL_MAPPER 0
#define BVDSP_COMPONENT_SURROUND_VIRTUALIZER 1

/* The host type of an audio processing object of the platform's audio stack: the only
 * host type for which the engine looks at its logging switch. */
#define BVDSP_HOST_TYPE_AUDIO_PROCESSING_OBJECT 3

/* Flags of BVDSPAPI_Initialize. Only bit 0 has a meaning; the others are ignored.
 * BVDSP_FLAG_HARDWARE: the device processes the audio itself, so BVDSPAPI_Process
 * hands every block back untouched. */
#define BVDSP_FLAG_HARDWARE 0x1u

/* Results of the format queries. */
#define BVDSP_FORMAT_ACCEPTED 0u
#define BVDSP_FORMAT_INPUT_CORRECTED 1u  /* a correction was written into the input */
#define BVDSP_FORMAT_OUTPUT_CORRECTED 2u /* a correction was written into the output */

/*
 * A stream format: 32 bytes, little-endian, no gaps.
 *
 * The host fills ChannelCount, ChannelMask, SampleRate and, per block, Frames;
 * ChannelToSlot and SlotToSpeaker may be left zero, since the engine never reads them.
 * The engine writes a format only in the two queries: BVDSPAPI_IsInputFormatSupported
 * may set the input's SampleRate and, for more than 8 channels, its ChannelCount (8),
 * ChannelMask (0x63F) and both maps; BVDSPAPI_IsOutputFormatSupported may set the
 * output's SampleRate. Processing reads ChannelCount, ChannelMask and Frames only.
 */
typedef struct StreamFormat {
  int32_t ChannelCount;      /* compared signed; 0 or below: no channels; at most 8 */
  uint32_t ChannelMask;      /* speaker-position bits; 0: no speaker named */
  int32_t Frames;            /* samples per channel of the block; 0 or below: empty */
  uint32_t SampleRate;       /* Hz */
  uint8_t ChannelToSlot[8];  /* speaker slot of the k-th set bit of the mask */
  uint8_t SlotToSpeaker[8];  /* per slot: one plus the bit number of its speaker, 0 = none */
} StreamFormat;

/*
 * One block handed to BVDSPAPI_Process: 24 bytes.
 *
 * Channels points at eight valid planar float buffers in speaker-slot order, each
 * holding at least the larger Frames of the two formats. On entry a buffer whose
 * speaker the input layout lacks holds silence; on return the buffers of the output
 * layout's speakers hold the output (the others hold leftovers). Blocks of more than
 * BVDSP_MAX_FRAMES frames are processed in consecutive pieces of at most that many.
 */
typedef struct AudioBlock {
  float **Channels;          /* eight planar buffers in speaker-slot order, processed in place */
  uint64_t HostValue;        /* the host's; handed on unchanged */
  uint32_t Mode;             /* a solo component runs only while it is 0 */
  uint32_t Reserved;
} AudioBlock;

/* The engine instance: opaque to the host. */
typedef struct DspInstance DspInstance;

/*
 * Parameter ids of BVDSPAPI_SetParameter, -30 to -1: the instance and the common
 * part of every component. Payload fields are read in order from the start: u8 is
 * one byte (a switch is on when non-zero), f32 four bytes. The result is the row's
 * byte count whatever the size beyond it; a payload shorter than the row, or a null
 * payload, changes nothing and answers 0. Gains are linear factors stored without a
 * range check. Rows marked [component] change component ComponentId; for an empty
 * slot or an id outside 0..99 they still consume their bytes and change nothing. No
 * row redesigns a FIR filter; -23 designs a biquad.
 *
 *   id   payload                    bytes  effect
 *   -30  u8                         1      skip the post and output gains
 *   -29  u8                         1      skip the input gain
 *   -24  f32 dB                     4      effects-off attenuation = 10^(dB/20) (default -4.8 dB)
 *   -23  u8 on, f32 Hz, f32 Q       9      effects-off high-pass: designs it at the sample
 *                                          rate of the component in slot 0 (44100 Hz while
 *                                          slot 0 is empty) whatever the switch says; a
 *                                          cutoff at or above half that rate silences the
 *                                          effects-off output while the filter is on
 *   -22  f32                        4      input gain (as BVDSPAPI_SetInputGain)
 *   -21, -20  f32                   4      consumed, no effect
 *   -19  u8                         1      skip the effects-off attenuation
 *   -18  u8                         1      channel-map-only mode
 *   -12  f32                        4      [component] output gain after the component;
 *                                          the surround virtualizer uses it as its wet
 *                                          amount w instead: front left and right become
 *                                          w x rendered + (1 - w) x a fixed downmix.
 *                                          1.0 after creation
 *   -11  f32                        4      [component] input gain before the component;
 *                                          0.0 after creation: set it, or the component
 *                                          passes silence
 *   -10  u8 select                  1      solo: non-zero makes component ComponentId the
 *                                          only one that runs, and only in blocks whose
 *                                          Mode is 0 (an empty slot clears the solo); 0
 *                                          clears the solo if that component holds it;
 *                                          id -1 or out of range: no change.
 *                                          Waits for the running block to finish
 *   -9   u8                         1      [component] also runs while effects are off
 *   -8   u8                         1      [component] in place (on after creation)
 *   -7   u8                         1      [component] parallel: with in place off, the
 *                                          component works on a copy that is added to the
 *                                          dry signal
 *   -6   u8                         1      [component] active (on after creation);
 *                                          an inactive component is skipped
 *   -5   f32                        4      post gain, after the components
 *   -4   f32                        4      output gain, before the solo boost
 *   -3   u8                         1      solo boost: doubles the output while a solo is
 *                                          selected (on by default)
 *   -2   u8                         1      effects on (on by default); off, only the
 *                                          components marked by -9 run, then the
 *                                          effects-off chain
 *   -1   u8                         1      mute: the first output-ChannelCount buffers
 *                                          become silent and no component runs
 *   -28..-25, -17..-13, below -30   0      no effect, answer 0
 */
#define BVDSP_PARAMETER_SKIP_OUTPUT_GAINS (-30)
#define BVDSP_PARAMETER_SKIP_INPUT_GAIN (-29)
#define BVDSP_PARAMETER_EFFECTS_OFF_GAIN_DB (-24)
#define BVDSP_PARAMETER_HIGH_PASS (-23)
#define BVDSP_PARAMETER_INPUT_GAIN (-22)
#define BVDSP_PARAMETER_SKIP_EFFECTS_OFF_GAIN (-19)
#define BVDSP_PARAMETER_CHANNEL_MAP_ONLY (-18)
#define BVDSP_PARAMETER_COMPONENT_OUTPUT_GAIN (-12)
#define BVDSP_PARAMETER_COMPONENT_INPUT_GAIN (-11)
#define BVDSP_PARAMETER_SOLO (-10)
#define BVDSP_PARAMETER_ACTIVE_WHEN_EFFECTS_OFF (-9)
#define BVDSP_PARAMETER_IN_PLACE (-8)
#define BVDSP_PARAMETER_PARALLEL (-7)
#define BVDSP_PARAMETER_ACTIVE (-6)
#define BVDSP_PARAMETER_POST_GAIN (-5)
#define BVDSP_PARAMETER_OUTPUT_GAIN (-4)
#define BVDSP_PARAMETER_SOLO_BOOST (-3)
#define BVDSP_PARAMETER_EFFECTS (-2)
#define BVDSP_PARAMETER_MUTE (-1)

/*
 * Component parameters, ids 0 and above, go to the component in slot ComponentId.
 *
 * The channel mapper has none: every id answers 0. It fills the output speakers that
 * its input lacks from present input speakers, and is configured only through the
 * [component] rows above.
 *
 * The surround virtualizer, ids 0 to 16. A size of 0, an id above 16 or a payload
 * shorter than the required fields consumes nothing and changes nothing. Optional
 * parts are read in order, each only when the payload holds all of it; the result is
 * the bytes of the fields read, and fields of an unread part keep their values. Values
 * are not range-checked. Frequencies are in Hz, gains and levels linear unless marked
 * dB; designs use the sample rate the component was created with.
 *
 *   id  required; [optional parts]                      bytes      effect
 *   0   u8                                              1          none
 *   1   f32                                             4          none
 *   2   u8 on                                           1          virtualizer on: render
 *                                                                  5.1 (back) or 7.1 input
 *                                                                  to a stereo output; off
 *                                                                  (after creation), fold
 *                                                                  down only
 *   3   u8 on                                           1          output equaliser on;
 *                                                                  design it with 4 first,
 *                                                                  or front left and right
 *                                                                  go silent
 *   4   f32 centre Hz, f32 Q, f32 gain dB               12         designs the output
 *                                                                  peaking equaliser
 *   6   f32 Gain, f32 Level, f32 crossDelayMs;          12 or 22   front group; redesigns
 *       [f32 CrossLevel, f32 PhaseScale,                           its FIR filters
 *        u8 FirEnable, u8 UseStoredIR]
 *   8   f32 Gain, f32 Level;                            8 or 14    centre; redesigns its
 *       [f32 PhaseScale, u8 FirEnable, u8 UseStoredIR]             FIR filter
 *   10  f32 LfeGain, f32 cutoff Hz, f32 Q,              14         LFE path: designs its
 *       u8 LfeEnable, u8 (unused)                                  low-pass; off drops the
 *                                                                  LFE from the render
 *   12  as 6                                            12 or 22   back group; redesigns
 *   14  as 6                                            12 or 22   side group; redesigns
 *   16  i16 channel; [f32 gain]; [f32 Hz, f32 skew]     2, 6 or 14 test tone: a channel of
 *                                                                  0..7 replaces the input
 *                                                                  by a triangle tone in
 *                                                                  that speaker slot (taken
 *                                                                  as 7.1); any other value
 *                                                                  switches it off
 *   5, 11, 13  6 f32; [4 f32]                           24 or 40   none
 *   7   4 f32; [2 f32]                                  16 or 24   none
 *   9   2 f32                                           8          none
 *   15  2 i16; [2 f32]; [2 f32]                         4, 12, 20  none
 *
 * Group fields: Gain scales the group's rendered signal into front left and right
 * (1.0 after creation); Level shapes the direct-path ear curve and CrossLevel the
 * cross-path curve; crossDelayMs delays the cross paths (negative: none; at most 1920
 * samples) and is not kept; PhaseScale scales the phase curves; FirEnable 0 silences
 * the group; UseStoredIR designs from the stored impulse responses instead of the ear
 * model. A frequency at or above half the sample rate gives a flat equaliser or LFE
 * filter. A redesign (6, 8, 12, 14) runs on the calling thread and reloads the
 * group's filters one by one; meanwhile blocks may be left unrendered or mix old and
 * new filters. Parameters 4, 6, 8, 10, 12, 14 and 16 wait for the component's running
 * block to finish.
 */
#define BVDSP_VIRTUALIZER_ENABLE 2
#define BVDSP_VIRTUALIZER_OUTPUT_EQ_ENABLE 3
#define BVDSP_VIRTUALIZER_OUTPUT_EQ 4
#define BVDSP_VIRTUALIZER_FRONT_GROUP 6
#define BVDSP_VIRTUALIZER_CENTRE_GROUP 8
#define BVDSP_VIRTUALIZER_LFE 10
#define BVDSP_VIRTUALIZER_BACK_GROUP 12
#define BVDSP_VIRTUALIZER_SIDE_GROUP 14
#define BVDSP_VIRTUALIZER_TEST_TONE 16

/*
 * Data ids of BVDSPAPI_ReadWriteData. The output area has no size argument: give it
 * room for the largest reply of the id (BVDSP_DATA_REPLY_MAX bytes covers every id).
 * A pointer is refused (answer 0, nothing done) only where the id reads or writes
 * through it. An input shorter than its request, an empty slot or an id outside 0..99
 * writes nothing and answers 0.
 *
 *   -6  peak meters, any component. Input: none. Reply: u32 n, then n f32 peaks
 *       (linear, absolute) of output channels 0..n-1 since creation or the last read;
 *       4 + 4n bytes, at most 36. The read resets every meter to 0. n is 2 after
 *       creation (both meters 0.000001), afterwards the output ChannelCount of the
 *       component's last block.
 *
 * Ids 0 and above go to the component; the channel mapper answers 0 to all of them.
 * The surround virtualizer:
 *    0  analyser switch. Input: u8 analyser (0 watches the component's input as the
 *       average of its channels, 1 its output), u8 on. Reply: none (0 bytes).
 *       Switching off zeroes the analyser's one-second sample history. Waits for the
 *       component's running block to finish.
 *    1  the channel analyser 1 watches. Input: u8 channel (at or above the output
 *       ChannelCount: the average of all output channels). Reply: none (0 bytes).
 *    2  analysis of the newest FFT-size/2 samples of an analyser (Hamming window, zero
 *       padding to the FFT size, one-sided power spectrum, summed into fractional-
 *       octave bands). Input, 11 bytes: u8 analyser; one byte, ignored; u8 integrate
 *       (non-zero: integrate the power over each band; 0: sample it at the band
 *       centre); u32 FFT size, a power of two of at least 2 (other sizes, and sizes
 *       beyond what the engine accepts, answer 0 bytes and change nothing); i32 band
 *       selector. Reply, 9 bytes: u64 address of the analyser's array of linear band
 *       powers (float, in the engine's memory: the host runs in the same process),
 *       then one byte 0. The array holds its values until the next analysis on the
 *       same analyser or the component's disposal. Bands per selector, from 7.8125 Hz
 *       up to 24000 Hz: 3 -> 34 (1/3 octave), 6 -> 69, 12 -> 138, 24 -> 277,
 *       48 -> 555, -24 -> 271 (1/24 octave starting a quarter octave higher), any
 *       other value -> 11 (octaves). Runs on the calling thread; allocates when the
 *       FFT size changes.
 *    3  sample rate. Input: none. Reply: f32 Hz, the component's rate, 0.0 until it
 *       has processed its first block; 4 bytes.
 */
#define BVDSP_DATA_PEAK_METERS (-6)
#define BVDSP_DATA_ANALYSER_SWITCH 0
#define BVDSP_DATA_ANALYSER_CHANNEL 1
#define BVDSP_DATA_ANALYSIS 2
#define BVDSP_DATA_SAMPLE_RATE 3
#define BVDSP_DATA_REPLY_MAX 36   /* bytes: the peak-meter reply with 8 channels */
#define BVDSP_BAND_LEVELS_MAX 556 /* floats in the band array an analysis answers */

/* Creates an instance with the defaults (effects on, unit gains, the effects-off
 * attenuation at -4.8 dB, solo boost on, no components). Flags: BVDSP_FLAG_*.
 * PlatformName and CommandLine are optional UTF-8 texts, copied and shown only in the
 * diagnostic trace. The two host values are not used. HostType 3 (an audio processing
 * object) lets the engine look at its logging switch; any other value keeps the trace
 * off. Returns NULL when it cannot allocate. Thread: any, once per instance. */
BVDSP_API DspInstance *BVDSPAPI_Initialize(uint32_t Flags, const char *PlatformName,
                                           const char *CommandLine, uint64_t HostValue1,
                                           uint64_t HostValue2, int32_t HostType);
/* Releases the instance. It does not dispose components and waits for nothing:
 * dispose every component first and make no other call on the instance meanwhile or
 * afterwards. */
BVDSP_API void BVDSPAPI_Free(DspInstance *Instance);
/* Accepts an input whose SampleRate equals the output's and that has at most 8
 * channels (any mask). Otherwise corrects the input in place (the output's rate; more
 * than 8 channels become 8 as 7.1, mask 0x63F) and returns
 * BVDSP_FORMAT_INPUT_CORRECTED; else BVDSP_FORMAT_ACCEPTED. Control call. */
BVDSP_API uint32_t BVDSPAPI_IsInputFormatSupported(DspInstance *Instance, StreamFormat *Input,
                                                   const StreamFormat *Output);
/* Requires only the output's SampleRate to equal the input's: corrects it in place and
 * returns BVDSP_FORMAT_OUTPUT_CORRECTED, else BVDSP_FORMAT_ACCEPTED. The channel count
 * is not examined: keep the output at 8 channels or fewer. Control call. */
BVDSP_API uint32_t BVDSPAPI_IsOutputFormatSupported(DspInstance *Instance, StreamFormat *Output,
                                                    const StreamFormat *Input);
/* Keeps copies of both formats and traces them; returns 0. Nothing reads the copies:
 * each block is processed with the formats passed to BVDSPAPI_Process. Control call. */
BVDSP_API uint32_t BVDSPAPI_SetIOFormat(DspInstance *Instance, const StreamFormat *Input,
                                        const StreamFormat *Output);
/* The instance input gain, a linear factor (parameter -22). Control call. */
BVDSP_API void BVDSPAPI_SetInputGain(DspInstance *Instance, float Gain);
/* Creates a component of ComponentType (BVDSP_COMPONENT_*) in the empty slot
 * ComponentId (0..99); SampleRate is the rate its filters and analysers are made for,
 * RecordSampleRate is kept but not used. A bad type or id, an occupied slot or a failed
 * allocation leaves the slot as it was. The component starts active, in place, with
 * input gain 0.0 and output gain 1.0. Control call: holds the audio thread off for its
 * duration (a block that arrives meanwhile is passed through untouched) and waits for
 * a running block or BVDSPAPI_Record to finish. */
BVDSP_API void BVDSPAPI_CreateComponent(DspInstance *Instance, int32_t ComponentType,
                                        int32_t ComponentId, int32_t SampleRate,
                                        int32_t RecordSampleRate);
/* Disposes the component in slot ComponentId, whatever its type; a negative
 * ComponentType, a bad id or an empty slot is refused. Clears the solo when the
 * component held it. Control call; the same handshake as BVDSPAPI_CreateComponent. */
BVDSP_API void BVDSPAPI_DisposeComponent(DspInstance *Instance, int32_t ComponentType,
                                         int32_t ComponentId);
/* Asks one component (or every component, for -1) to reset; neither component type
 * acts on the request, so nothing audible changes. Control call. */
BVDSP_API void BVDSPAPI_Clear(DspInstance *Instance, int32_t ComponentId);
/* Idle-time work of the components; neither component type has any. Control call. */
BVDSP_API void BVDSPAPI_OnIdle(DspInstance *Instance);
/* Processes one block in place with the input and output formats of the block (see
 * "What a block goes through" above). With BVDSP_FLAG_HARDWARE the block comes back
 * untouched; so does it, outside channel-map-only mode, while a component is being
 * created or disposed. The audio thread:
 * real-time safe; it may overlap every export except BVDSPAPI_Initialize and
 * BVDSPAPI_Free. */
BVDSP_API void BVDSPAPI_Process(DspInstance *Instance, const AudioBlock *Block,
                                const StreamFormat *Input, const StreamFormat *Output);
/* Reads or writes the data of component ComponentId (see the data ids above); returns
 * the number of bytes written to Output. Control call. */
BVDSP_API uint32_t BVDSPAPI_ReadWriteData(DspInstance *Instance, int32_t ComponentId,
                                          int32_t DataId, const uint8_t *Input,
                                          uint32_t InputSize, uint8_t *Output);
/* Hands two values to the components that record; neither component type does.
 * Real-time safe; may overlap every export except BVDSPAPI_Initialize and
 * BVDSPAPI_Free, and returns at once while a component is being created or disposed. */
BVDSP_API void BVDSPAPI_Record(DspInstance *Instance, uint64_t Value1, uint64_t Value2);
/* Sets parameter ParameterId (see the tables above) from PayloadSize bytes at Payload;
 * returns the number of bytes consumed. Reserved is handed to the component unchanged.
 * Control call. */
BVDSP_API uint32_t BVDSPAPI_SetParameter(DspInstance *Instance, int32_t ComponentId,
                                         int32_t ParameterId, uint32_t Reserved,
                                         const uint8_t *Payload, uint32_t PayloadSize);

#ifdef __cplusplus
} /* extern "C" */
#endif

/* The two records are shared with the host byte for byte: check their layout wherever
 * the header is compiled (C99 has no static assertion, so a negative array size
 * stands in for one there). */
#if defined(__cplusplus) && __cplusplus >= 201103L
#define BVDSP_LAYOUT_CHECK(name, condition) static_assert(condition, #name)
#elif !defined(__cplusplus) && defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define BVDSP_LAYOUT_CHECK(name, condition) _Static_assert(condition, #name)
#else
#define BVDSP_LAYOUT_CHECK(name, condition) typedef char bvdsp_layout_##name[(condition) ? 1 : -1]
#endif
BVDSP_LAYOUT_CHECK(stream_format_size, sizeof(StreamFormat) == 32);
BVDSP_LAYOUT_CHECK(stream_format_mask, offsetof(StreamFormat, ChannelMask) == 4);
BVDSP_LAYOUT_CHECK(stream_format_frames, offsetof(StreamFormat, Frames) == 8);
BVDSP_LAYOUT_CHECK(stream_format_rate, offsetof(StreamFormat, SampleRate) == 12);
BVDSP_LAYOUT_CHECK(stream_format_channel_to_slot, offsetof(StreamFormat, ChannelToSlot) == 16);
BVDSP_LAYOUT_CHECK(stream_format_slot_to_speaker, offsetof(StreamFormat, SlotToSpeaker) == 24);
BVDSP_LAYOUT_CHECK(audio_block_size, sizeof(AudioBlock) == 24);
BVDSP_LAYOUT_CHECK(audio_block_host_value, offsetof(AudioBlock, HostValue) == 8);
BVDSP_LAYOUT_CHECK(audio_block_mode, offsetof(AudioBlock, Mode) == 16);
BVDSP_LAYOUT_CHECK(audio_block_reserved, offsetof(AudioBlock, Reserved) == 20);
#undef BVDSP_LAYOUT_CHECK

#endif /* BVDSP_H */
