// The band tables are built by the library's static initialiser, which a test executable
// linked against the static core may not pull in: build them here if they are missing
// (a second build is a no-op), in the load order, decade tables first.
#include <gtest/gtest.h>

#include "analyser/decade_band_tables.h"
#include "analyser/octave_band_tables.h"

namespace {

class BandTablesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    bvdsp::R80TablesStaticInit();
    bvdsp::BandTablesStaticInit();
  }
};

const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new BandTablesEnvironment);

}  // namespace
