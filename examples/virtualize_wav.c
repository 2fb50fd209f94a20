/* Renders a 7.1 WAV file (16-bit PCM or 32-bit float) to headphone stereo through the
 * surround virtualizer and writes a 32-bit float stereo WAV file.
 *   virtualize_wav in-7.1.wav out-stereo.wav                                         */
#include <bvdsp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The top byte is made unsigned before its shift: 0x80 or more, promoted to int and shifted by 24,
   would overflow. */
static uint32_t get32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
static uint16_t get16(const uint8_t *p) { return (uint16_t)(p[0] | p[1] << 8); }
static void put32(uint8_t *p, uint32_t v) { p[0] = v & 255; p[1] = v >> 8 & 255; p[2] = v >> 16 & 255; p[3] = v >> 24; }
/* Copies the bits rather than casting the pointer, and leaves byte order to put32, so the result
   is little-endian on any machine. */
static void put_f32(uint8_t *p, float f) { uint32_t v; memcpy(&v, &f, 4); put32(p, v); }

static int fail(const char *what) { fprintf(stderr, "virtualize_wav: %s\n", what); return 1; }

int main(int argc, char **argv) {
  if (argc != 3) return fail("usage: virtualize_wav in-7.1.wav out-stereo.wav");
  FILE *in = fopen(argv[1], "rb");
  if (!in) return fail("cannot open the input");
  fseek(in, 0, SEEK_END);
  long size = ftell(in);
  uint8_t *wav = malloc(size > 0 ? (size_t)size : 1);
  rewind(in);
  /* The size test must precede fread: a negative size from ftell would become a huge count. */
  if (!wav || size < 12 || fread(wav, 1, (size_t)size, in) != (size_t)size) return fail("cannot read the input");
  fclose(in);
  if (memcmp(wav, "RIFF", 4) || memcmp(wav + 8, "WAVE", 4)) return fail("not a WAV file");

  /* The chunks: "fmt " gives the sample format, "data" the interleaved frames. */
  uint32_t channels = 0, rate = 0, bits = 0, tag = 0, dataSize = 0;
  const uint8_t *data = NULL;
  for (long at = 12; at + 8 <= size;) {
    uint32_t length = get32(wav + at + 4);
    /* A length running past the end is cut to the bytes present: in a 1000-byte file, a data chunk
       at 36 claiming 0xFFFFFFFF gets 956. The sum is 64-bit so that such a length can't wrap it. */
    if ((uint64_t)at + 8 + length > (uint64_t)size) length = (uint32_t)(size - at - 8);
    if (!memcmp(wav + at, "fmt ", 4) && length >= 16) {
      tag = get16(wav + at + 8), channels = get16(wav + at + 10);
      rate = get32(wav + at + 12), bits = get16(wav + at + 22);
      /* The sub-format starts 24 bytes into the chunk body, and its first two bytes hold the plain
         tag; 26 bytes are just enough to reach them. */
      if (tag == 0xFFFE && length >= 26) tag = get16(wav + at + 32); /* extensible: sub-format */
    } else if (!memcmp(wav + at, "data", 4)) {
      data = wav + at + 8, dataSize = length;
    }
    /* Chunks are padded to an even length: a 5-byte body advances by 14. */
    at += 8 + length + (length & 1);
  }
  if (!data || channels != 8 || !((tag == 1 && bits == 16) || (tag == 3 && bits == 32)))
    return fail("the input must be 7.1 (8 channels), 16-bit PCM or 32-bit float");
  /* Division drops a trailing partial frame: 100 bytes of 16-bit data hold 6 frames of 16 bytes. */
  const uint32_t frameBytes = channels * bits / 8, frames = dataSize / frameBytes;

  /* Engine: 7.1 in, stereo out, a virtualizer in slot 0 with its input gain set, its
   * LFE low-pass designed (120 Hz, Q 0.707, LFE gain 1, on) and the virtualizer on. */
  DspInstance *dsp = BVDSPAPI_Initialize(0, "virtualize_wav", NULL, 0, 0, 0);
  if (!dsp) return fail("no engine instance");
  StreamFormat input = {8, BVDSP_LAYOUT_7_1, BVDSP_MAX_FRAMES, rate, {0}, {0}};
  StreamFormat output = {2, BVDSP_LAYOUT_STEREO, BVDSP_MAX_FRAMES, rate, {0}, {0}};
  if (BVDSPAPI_IsInputFormatSupported(dsp, &input, &output) != BVDSP_FORMAT_ACCEPTED ||
      BVDSPAPI_IsOutputFormatSupported(dsp, &output, &input) != BVDSP_FORMAT_ACCEPTED)
    return fail("formats refused");
  BVDSPAPI_SetIOFormat(dsp, &input, &output);
  BVDSPAPI_CreateComponent(dsp, BVDSP_COMPONENT_SURROUND_VIRTUALIZER, 0, (int32_t)rate, (int32_t)rate);
  uint8_t gain[4], on = 1, lfe[14] = {0};
  put_f32(gain, 1.0f);
  /* Byte 13 is unused but must be counted, since a 13-byte payload would be refused as short. */
  put_f32(lfe, 1.0f), put_f32(lfe + 4, 120.0f), put_f32(lfe + 8, 0.707f), lfe[12] = 1;
  /* Creation returns nothing, so its failure shows here: the two virtualizer calls answer 0 for an
     empty slot, while the gain call consumes its 4 bytes regardless. */
  if (BVDSPAPI_SetParameter(dsp, 0, BVDSP_PARAMETER_COMPONENT_INPUT_GAIN, 0, gain, 4) != 4 ||
      BVDSPAPI_SetParameter(dsp, 0, BVDSP_VIRTUALIZER_LFE, 0, lfe, 14) != 14 ||
      BVDSPAPI_SetParameter(dsp, 0, BVDSP_VIRTUALIZER_ENABLE, 0, &on, 1) != 1)
    return fail("no virtualizer");

  /* Blocks of up to 512 frames in eight planar buffers, slot order = 7.1 WAV order. */
  static float buffers[8][BVDSP_MAX_FRAMES];
  float *slots[8];
  /* The extra byte keeps the request above zero when there are no frames, so NULL can only mean
     failure. */
  float *stereo = malloc((size_t)frames * 2 * sizeof(float) + 1);
  if (!stereo) return fail("out of memory");
  for (int c = 0; c < 8; ++c) slots[c] = buffers[c];
  AudioBlock block = {slots, 0, 0, 0};
  for (uint32_t done = 0; done < frames;) {
    /* The last block takes what remains: 1200 frames run as 512, 512 and 176. */
    const uint32_t n = frames - done < BVDSP_MAX_FRAMES ? frames - done : BVDSP_MAX_FRAMES;
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t *frame = data + (size_t)(done + i) * frameBytes;
      for (int c = 0; c < 8; ++c) {
        if (bits == 16) {
          /* Maps -32768 to -1.0 and 32767 to just under 1.0. */
          buffers[c][i] = (int16_t)get16(frame + 2 * c) / 32768.0f;
        } else {
          const uint32_t v = get32(frame + 4 * c);
          memcpy(&buffers[c][i], &v, 4);
        }
      }
    }
    input.Frames = output.Frames = (int32_t)n;
    BVDSPAPI_Process(dsp, &block, &input, &output);
    /* Processing is in place, so the result replaces the input in slots 0 and 1. The other slots
       hold leftovers, which the next pass overwrites. */
    for (uint32_t i = 0; i < n; ++i) stereo[2 * (done + i)] = buffers[0][i], stereo[2 * (done + i) + 1] = buffers[1][i];
    done += n;
  }
  uint8_t meters[BVDSP_DATA_REPLY_MAX];
  /* Twelve bytes are the count and two peaks; a shorter reply skips the report. */
  if (BVDSPAPI_ReadWriteData(dsp, 0, BVDSP_DATA_PEAK_METERS, NULL, 0, meters) >= 12) {
    float left, right;
    uint32_t l = get32(meters + 4), r = get32(meters + 8);
    memcpy(&left, &l, 4), memcpy(&right, &r, 4);
    printf("%u frames at %u Hz; output peaks %.4f %.4f\n", frames, rate, left, right);
  }
  /* Must come before the free, which doesn't dispose components. */
  BVDSPAPI_DisposeComponent(dsp, BVDSP_COMPONENT_SURROUND_VIRTUALIZER, 0);
  BVDSPAPI_Free(dsp);

  /* A 32-bit float stereo WAV: RIFF header, "fmt " (format 3), "data". */
  const uint32_t bytes = frames * 8;
  uint8_t header[44];
  /* The RIFF size leaves out its own 8-byte chunk header: 1000 frames give 8000 data bytes and a
     size of 8036. */
  memcpy(header, "RIFF", 4), put32(header + 4, 36 + bytes), memcpy(header + 8, "WAVEfmt ", 8);
  /* Two 16-bit fields share one word, the lower first: 3 | 2 << 16 is stored as 03 00 02 00,
     format 3 with 2 channels. */
  put32(header + 16, 16), put32(header + 20, 3 | 2 << 16), put32(header + 24, rate);
  put32(header + 28, rate * 8), put32(header + 32, 8 | 32 << 16), memcpy(header + 36, "data", 4);
  put32(header + 40, bytes);
  FILE *out = fopen(argv[2], "wb");
  if (!out || fwrite(header, 1, 44, out) != 44) return fail("cannot write the output");
  for (uint32_t i = 0; i < 2 * frames; ++i) {
    uint8_t sample[4];
    put_f32(sample, stereo[i]);
    if (fwrite(sample, 1, 4, out) != 4) return fail("cannot write the output");
  }
  free(stereo), free(wav);
  /* Buffered samples may reach the disk only on closing, so a failure here counts as a failed
     write. */
  return fclose(out) == 0 ? 0 : fail("cannot write the output");
}
