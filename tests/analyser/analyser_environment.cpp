// The band tables are built by the library's load-time initialiser. The environment
// notes whether they were there before any test ran, then builds them if a test program
// lacks the initialiser (a second build is a no-op), decade tables first.
#include <gtest/gtest.h>

#include "analyser/decade_band_tables.h"
#include "analyser/octave_band_tables.h"
#include "platform/static_init.h"

namespace {

bool gBuiltAtLoad = false;

class BandTablesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    gBuiltAtLoad = bvdsp::OctaveBandTables.Ready && bvdsp::R80BandTables.BandsA != nullptr &&
                   bvdsp::R80BandTables.BandsB != nullptr;
    bvdsp::R80TablesStaticInit();
    bvdsp::BandTablesStaticInit();
  }
};

const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new BandTablesEnvironment);

}  // namespace

// Referencing the initialiser's flag links it into this program, as into the library.
TEST(LoadTimeInit, BuildsBothBandTableSetsBeforeAnyTestRuns) {
  EXPECT_TRUE(bvdsp::LibraryStaticInitDone());
  EXPECT_TRUE(gBuiltAtLoad);
}
