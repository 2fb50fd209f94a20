// Makes a chosen nothrow allocation of this test executable fail, to show that the
// analyser survives running out of memory.
#pragma once

namespace analyser_test {

// The nth nothrow allocation from now (1 = the next one) returns null; 0 disarms.
void FailNothrowAllocation(int nth);

}  // namespace analyser_test
