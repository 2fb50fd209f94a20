// Placeholder exports: delete this file as the real exports land.
#include "bvdsp.h"

extern "C" {
// Returns null whatever the arguments are, so the caller gets no instance to pass on.
DspInstance *BVDSPAPI_Initialize(uint32_t, const char *, const char *, uint64_t, uint64_t, int32_t) { return nullptr; }
void BVDSPAPI_Free(DspInstance *) {}
// Answers 0 and leaves the writable format struct as the caller filled it.
uint32_t BVDSPAPI_IsInputFormatSupported(DspInstance *, StreamFormat *, const StreamFormat *) { return 0; }
uint32_t BVDSPAPI_IsOutputFormatSupported(DspInstance *, StreamFormat *, const StreamFormat *) { return 0; }
// Returns 0 and keeps neither format.
uint32_t BVDSPAPI_SetIOFormat(DspInstance *, const StreamFormat *, const StreamFormat *) { return 0; }
void BVDSPAPI_SetInputGain(DspInstance *, float) {}
void BVDSPAPI_CreateComponent(DspInstance *, int32_t, int32_t, int32_t, int32_t) {}
void BVDSPAPI_DisposeComponent(DspInstance *, int32_t, int32_t) {}
void BVDSPAPI_Clear(DspInstance *, int32_t) {}
void BVDSPAPI_OnIdle(DspInstance *) {}
// Leaves the block's samples exactly as they came in.
void BVDSPAPI_Process(DspInstance *, const AudioBlock *, const StreamFormat *, const StreamFormat *) {}
// Returns 0 without writing to the output buffer, so its contents afterwards are still the
// caller's own.
uint32_t BVDSPAPI_ReadWriteData(DspInstance *, int32_t, int32_t, const uint8_t *, uint32_t, uint8_t *) { return 0; }
void BVDSPAPI_Record(DspInstance *, uint64_t, uint64_t) {}
uint32_t BVDSPAPI_SetParameter(DspInstance *, int32_t, int32_t, uint32_t, const uint8_t *, uint32_t) { return 0; }
}
