/*
 * Holds the table of engine configurations that the matrix runs and turns one entry into live
 * engine state. Small builders assemble the entries, and the table is built once and shared by
 * reference. ApplyPlan creates an entry's components, configures them through the exports and
 * raises the held lockouts last; ReleasePlan lowers those same lockouts afterwards. Two fields are
 * not applied here: hardware goes to the TestHost constructor, so it must be known before
 * ApplyPlan runs, and blockMode is handed to the buffers for each block.
 */
#include "conformance/engine_plan.h"

#include "engine/atomic_fields.h"
#include "engine/instance.h"

#include <utility>

namespace bvdsp::test {

namespace {

// The change callback is a plain function pointer, so a lambda passed here must not capture. It
// runs last and can override the type and id as well as the defaults.
ComponentPlan Component(int32_t type, int32_t id, void (*change)(ComponentPlan &) = nullptr) {
  ComponentPlan plan;
  plan.type = type;
  plan.id = id;
  if (change) change(plan);
  return plan;
}

ComponentPlan Mapper(int32_t id = 0, void (*change)(ComponentPlan &) = nullptr) {
  return Component(BVDSP_COMPONENT_CHANNEL_MAPPER, id, change);
}

ComponentPlan Virtualizer(int32_t id = 0, void (*change)(ComponentPlan &) = nullptr) {
  return Component(BVDSP_COMPONENT_SURROUND_VIRTUALIZER, id, change);
}

// The name is kept as a pointer, so it must outlive the plan; string literals do. It also becomes
// part of the GoogleTest parameter name, so it must be unique and use only letters, digits and
// underscores.
EnginePlan Plan(const char *name, std::vector<ComponentPlan> components, void (*change)(EnginePlan &) = nullptr) {
  EnginePlan plan;
  plan.name = name;
  plan.components = std::move(components);
  if (change) change(plan);
  return plan;
}

// Only marks the plan; ApplyPlan turns the mark into property -9. MapperEffectsOffUnmarked leaves
// it out to cover a component without the mark while effects are off.
void WhenOff(ComponentPlan &c) { c.activeWhenEffectsOff = true; }

// Ids within one plan must differ, because each one selects an engine slot; two-component plans
// therefore pass 0 and 1 explicitly.
std::vector<EnginePlan> MakePlans() {
  return {
      Plan("NoComponent", {}),
      Plan("NoComponentEffectsOff", {},
           [](EnginePlan &p) {
             p.effectsOn = false;
             p.highPass = true;
           }),
      Plan("NoComponentMuted", {}, [](EnginePlan &p) { p.mute = true; }),
      Plan("ChannelMapOnly", {Mapper(0), Virtualizer(1)}, [](EnginePlan &p) { p.channelMapOnly = true; }),
      Plan("ChannelMapOnlyDuringLockout", {},
           [](EnginePlan &p) {
             p.channelMapOnly = true;
             p.processLockout = true;
           }),
      Plan("Hardware", {Mapper(0)}, [](EnginePlan &p) { p.hardware = true; }),
      Plan("HardwareChannelMapOnly", {Mapper(0)},
           [](EnginePlan &p) {
             p.hardware = true;
             p.channelMapOnly = true;
           }),
      Plan("ProcessLockout", {Mapper(0), Virtualizer(1)}, [](EnginePlan &p) { p.processLockout = true; }),
      Plan("Mapper", {Mapper()}),
      Plan("MapperEffectsOff", {Mapper(0, WhenOff)},
           [](EnginePlan &p) {
             p.effectsOn = false;
             p.highPass = true;
           }),
      Plan("MapperEffectsOffUnmarked", {Mapper()}, [](EnginePlan &p) { p.effectsOn = false; }),
      Plan("MapperMuted", {Mapper()}, [](EnginePlan &p) { p.mute = true; }),
      Plan("MapperParallel", {Mapper(0,
                                     [](ComponentPlan &c) {
                                       c.parallel = true;
                                       // Separate from kPostGain, although both are 0.5: this one
                                       // goes to the component as property -12, the constant to
                                       // the instance as -5.
                                       c.postGain = 0.5f;
                                     })}),
      Plan("MapperInactive", {Mapper(0, [](ComponentPlan &c) { c.active = false; })}),
      Plan("Virtualizer", {Virtualizer()}),
      Plan("VirtualizerDryWet", {Virtualizer(0,
                                             [](ComponentPlan &c) {
                                               c.postGain = 0.6f;
                                               c.lowPassAndEqualiser = true;
                                             })}),
      Plan("VirtualizerWithAnalysers", {Virtualizer(0,
                                                    [](ComponentPlan &c) {
                                                      c.postGain = 0.6f;
                                                      c.lowPassAndEqualiser = true;
                                                      // The test compares analyser feeds only when effects
                                                      // are on and the plan has a single component. A
                                                      // second component here would silently drop that
                                                      // check.
                                                      c.analysers = true;
                                                    })}),
      Plan("VirtualizerLevels", {Virtualizer(0,
                                             [](ComponentPlan &c) {
                                               c.postGain = 0.6f;
                                               c.lowPassAndEqualiser = true;
                                               c.levels = true;
                                             })}),
      Plan("VirtualizerFoldOnly", {Virtualizer(0, [](ComponentPlan &c) { c.rendering = false; })}),
      Plan("VirtualizerEffectsOff", {Virtualizer(0, WhenOff)}, [](EnginePlan &p) { p.effectsOn = false; }),
      Plan("VirtualizerLockedOut", {Virtualizer(0, [](ComponentPlan &c) { c.lockedOut = true; })}),
      Plan("VirtualizerTestTone", {Virtualizer(0, [](ComponentPlan &c) { c.testTone = true; })}),
      Plan("VirtualizerParallel", {Virtualizer(0, [](ComponentPlan &c) { c.parallel = true; })}),
      Plan("MapperAndVirtualizer", {Mapper(0), Virtualizer(1)}),
      Plan("MapperAndVirtualizerEffectsOff", {Mapper(0, WhenOff), Virtualizer(1, WhenOff)},
           [](EnginePlan &p) {
             p.effectsOn = false;
             p.highPass = true;
           }),
      Plan("MapperAndVirtualizerMuted", {Mapper(0), Virtualizer(1)}, [](EnginePlan &p) { p.mute = true; }),
      Plan("SoloVirtualizer", {Mapper(0), Virtualizer(1)}, [](EnginePlan &p) { p.soloId = 1; }),
      Plan("SoloHeldByBlockMode", {Mapper(0), Virtualizer(1)},
           [](EnginePlan &p) {
             // The solo setting equals that of SoloVirtualizer; the two plans differ only in the
             // mode word that accompanies each block.
             p.soloId = 1;
             p.blockMode = 1;
           }),
  };
}

// Reads the engine's slot array directly, with id as the index. The result is null when creation
// was refused, as the matrix expects below 2 Hz, so callers test it before touching the record.
ComponentHeader *Slot(TestHost &host, int32_t id) { return host.Instance()->ComponentSlots[id]; }

}  // namespace

// Built on the first call and never changed after that. The test parameters keep pointers to its
// elements, so the vector must stay alive and must not reallocate.
const std::vector<EnginePlan> &EnginePlans() {
  static const std::vector<EnginePlan> plans = MakePlans();
  return plans;
}

void ApplyPlan(TestHost &host, const EnginePlan &plan, int32_t sampleRate) {
  BVDSPAPI_SetInputGain(host.Instance(), kInstanceInputGain);
  // Instance-wide settings are addressed through id 0 even in plans without components. These two
  // gains scale the last meter point: a peak of 0.5 leaves as 0.5 * 0.5 * 0.5 = 0.125, or 0.25
  // with the solo boost.
  host.SetF32(0, -5, kPostGain);
  host.SetF32(0, -4, kOutputGain);
  for (const ComponentPlan &c : plan.components) {
    host.Create(c.type, c.id, sampleRate);
    host.SetF32(c.id, -11, kComponentInputGain);  // a new component passes nothing until it is set
    host.SetF32(c.id, -12, c.postGain);
    // The switches from here to the parallel pair are written only when they differ from the
    // ComponentPlan defaults, so those defaults must match the state of a newly created component.
    if (c.activeWhenEffectsOff) host.SetU8(c.id, -9, 1);
    if (!c.active) host.SetU8(c.id, -6, 0);
    if (c.parallel) {
      host.SetU8(c.id, -8, 0);
      host.SetU8(c.id, -7, 1);
    }
    // The remaining component fields are ignored for other types, so setting levels or testTone on
    // a mapper has no effect.
    if (c.type == BVDSP_COMPONENT_SURROUND_VIRTUALIZER) {
      host.SetU8(c.id, 2, c.rendering ? 1 : 0);
      if (c.lowPassAndEqualiser) {
        host.Set(c.id, 10, PayloadBuilder().F32(1.0f).F32(120.0f).F32(0.7071f).U8(1).U8(0));
        host.Set(c.id, 4, PayloadBuilder().F32(2000.0f).F32(1.0f).F32(3.0f));
        host.SetU8(c.id, 3, 1);
      }
      if (c.analysers) {
        for (const uint8_t analyser : {0, 1}) {
          const uint8_t on[] = {analyser, 1};
          uint8_t reply[4];  // the switch writes nothing, but the export wants an output area
          BVDSPAPI_ReadWriteData(host.Instance(), c.id, 0, on, 2, reply);
        }
      }
      if (c.levels) {
        // Gain, level, cross delay (ms), cross level, phase scale, FIR on, stored responses.
        const auto pair = [](float gain, float level, float delayMs, float crossLevel, float phase, uint8_t stored) {
          return PayloadBuilder().F32(gain).F32(level).F32(delayMs).F32(crossLevel).F32(phase).U8(1).U8(stored);
        };
        host.Set(c.id, 6, pair(0.8f, 1.0f, 0.5f, 1.0f, 1.0f, 0));
        host.Set(c.id, 12, pair(0.6f, 0.7f, 0.25f, 1.2f, 0.5f, 0));
        // The only group with the stored flag set to 1, and its cross delay is 0.
        host.Set(c.id, 14, pair(0.7f, 1.0f, 0.0f, 1.0f, 1.0f, 1));
        host.Set(c.id, 8, PayloadBuilder().F32(0.9f).F32(1.1f).F32(1.0f).U8(1).U8(0));
      }
      if (c.testTone) host.Set(c.id, 16, PayloadBuilder().U8(2).U8(0).F32(0.5f).F32(1000.0f).F32(0.5f));
    }
  }
  // Comes after the creation loop because it addresses a component by id. -1 means no solo, while
  // 0 is a valid target.
  if (plan.soloId >= 0) host.SetU8(plan.soloId, -10, 1);
  if (plan.highPass) host.Set(0, -23, PayloadBuilder().U8(1).F32(120.0f).F32(0.7071f));
  if (!plan.effectsOn) host.SetU8(0, -2, 0);
  if (plan.mute) host.SetU8(0, -1, 1);
  if (plan.channelMapOnly) host.SetU8(0, -18, 1);
  // The lockouts stand for a creation or a filter load on the control thread that the
  // whole matrix runs into.
  if (plan.processLockout) RaiseFlag(host.Instance()->ProcessLockout);
  // A second pass, so every component is fully configured before any lockout goes up.
  for (const ComponentPlan &c : plan.components) {
    if (c.lockedOut && Slot(host, c.id)) RaiseFlag(Slot(host, c.id)->ComponentLockout);
  }
}

// Must receive the plan given to ApplyPlan: the conditions mirror the ones used for raising, so
// each flag raised there is lowered once.
void ReleasePlan(TestHost &host, const EnginePlan &plan) {
  if (plan.processLockout) LowerFlag(host.Instance()->ProcessLockout);
  for (const ComponentPlan &c : plan.components) {
    if (c.lockedOut && Slot(host, c.id)) LowerFlag(Slot(host, c.id)->ComponentLockout);
  }
}

}  // namespace bvdsp::test
