// The logging switch: the ten log pipes in turn, the product-type guard before the
// registry (which Linux does not have), and the system query's trace lines.
// Linux: the debugger-output sink and the log pipe as a Unix socket (the Windows build
// checks the same lines through the real calls in tests/windows).
#if !defined(_WIN32)
#include <sys/socket.h>
#include <sys/un.h>

#include <gtest/gtest.h>

#include "trace_fixture.h"
#include "trace/registry_root.h"

namespace bvdsp {
namespace {

using test::DebugCapture;
using test::Header;
using test::SocketListener;
using test::TracedRecord;

// Every test starts with a private socket directory and ends with the product type override off,
// so neither listeners nor a forced type leak into the next test.
class LoggingSwitch : public ::testing::Test {
 protected:
  void SetUp() override { test::UsePrivateSocketDirectory(); }
  void TearDown() override { PlatformSetProductTypeOverride(false, 0); }
};

// Runs the whole path on a target's own record: the query opens the pipe, a scope writes its two
// lines, and the listener must receive exactly those.
TEST_F(LoggingSwitch, ListenerOnIndexZeroGetsThePipeAndTheLines) {
  SocketListener listener(0);
  CTraceFuncCallTarget *target = new CTraceFuncCallTarget();
  DBG_TRACE *record = target->GetTrace();
  EXPECT_EQ(TraceQueryEnabled(record, u"APO", u"Nombrix"), 1);
  ASSERT_NE(record->LogPipe, nullptr);
  EXPECT_EQ(PlatformLastPipeOpenFlags(), kPipeOpenFlags);
  record->LoggingEnabled = 1;
  TraceSetModule(record, u"Nombrix");
  { TraceScope scope(record, u"BVDSPAPI_Free"); }
  TraceClosePipe(record);
  // Copied while the target is alive, because Release takes the last reference and the record
  // belongs to the target. The expected headers still need the number.
  const uint32_t n = record->InstanceNumber;
  EXPECT_EQ(static_cast<ITraceFuncCallTarget *>(target)->Release(), 0u);
  const std::vector<std::u16string> expected = {Header("Nombrix", n) + u"{ BVDSPAPI_Free()\n",
                                                Header("Nombrix", n) + u"} BVDSPAPI_Free()\n"};
  EXPECT_EQ(listener.Lines(), expected);
}

TEST_F(LoggingSwitch, FirstPipeThatOpensEndsTheSearch) {
  // Listeners on indexes 0 and 1: only index 0 is tried, index 1 never sees a client.
  SocketListener first(0);
  // A Unix socket connection completes in the backlog even if nobody accepts it, so a client on
  // index 1 would show up as pending.
  SocketListener second(1, SocketListener::Mode::NeverAccept);
  TracedRecord traced;
  // The counter is a running total, so the tests compare differences instead of absolute values.
  const uint32_t attempts = PlatformPipeOpenAttempts();
  EXPECT_EQ(TraceQueryEnabled(&traced.record, u"APO", u"Nombrix"), 1);
  EXPECT_EQ(PlatformPipeOpenAttempts() - attempts, 1u);
  EXPECT_FALSE(second.HasPendingClient());
  TraceLog(&traced.record, u"to zero\n", 0);
  TraceClosePipe(&traced.record);
  EXPECT_EQ(first.Lines().size(), 1u);
}

TEST_F(LoggingSwitch, LaterIndexIsUsedWhenEarlierOnesDoNotAnswer) {
  // Index 0: a socket file that nobody listens on any more; index 1: nothing; index 2 listens.
  const int staleFd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string stalePath = test::SocketPath(0);
  // Copying one byte less than the array keeps the last zero of the initialized address as
  // terminator.
  std::strncpy(address.sun_path, stalePath.c_str(), sizeof(address.sun_path) - 1);
  // bind creates the socket file, but listen is never called on it.
  ASSERT_EQ(bind(staleFd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
  close(staleFd);  // the path stays, the connection is refused

  SocketListener listener(2);
  TracedRecord traced;
  EXPECT_EQ(TraceQueryEnabled(&traced.record, u"APO", u"Nombrix"), 1);
  ASSERT_NE(traced.record.LogPipe, nullptr);
  // The line's arrival at index 2 shows that the search went past both a refused connection and a
  // missing file.
  TraceLog(&traced.record, u"to two\n", 0);
  TraceClosePipe(&traced.record);
  // Closing a Unix socket doesn't remove its file, so the path has to be unlinked by hand.
  unlink(stalePath.c_str());
  ASSERT_EQ(listener.Lines().size(), 1u);
}

TEST_F(LoggingSwitch, NoListenerAndNoRegistryLeavesLoggingOff) {
  TracedRecord traced(false);
  const uint32_t attempts = PlatformPipeOpenAttempts();
  EXPECT_EQ(TraceQueryEnabled(&traced.record, u"APO", u"Nombrix"), 0);
  EXPECT_EQ(traced.record.LogPipe, nullptr);
  // With no listener anywhere, the search tries each of the ten indexes once before it gives up.
  EXPECT_EQ(PlatformPipeOpenAttempts() - attempts, 10u);
}

// A null record has no place to keep a handle, and a record with an open pipe must not lose it to
// a second one. In both cases the attempt counter must stand still.
TEST_F(LoggingSwitch, PipeStepIsSkippedForANullRecordOrAnOpenPipe) {
  const uint32_t attempts = PlatformPipeOpenAttempts();
  EXPECT_EQ(TraceQueryEnabled(nullptr, u"APO", u"Nombrix"), 0);
  EXPECT_EQ(PlatformPipeOpenAttempts(), attempts);

  SocketListener listener(0);
  TracedRecord traced;
  traced.record.LogPipe = PlatformPipeOpen(test::LogPipeName(0).c_str());
  const PlatformPipeHandle pipe = traced.record.LogPipe;
  // Read after the manual open above, so that only attempts made by the query would count.
  const uint32_t after = PlatformPipeOpenAttempts();
  EXPECT_EQ(TraceQueryEnabled(&traced.record, u"APO", u"Nombrix"), 0);  // the pipe step only opens
  EXPECT_EQ(PlatformPipeOpenAttempts(), after);
  EXPECT_EQ(traced.record.LogPipe, pipe);
  TraceClosePipe(&traced.record);
}

// The product-type guard: on the restricted types the registry is not read at all.
struct GuardCase {
  uint32_t productType;
  // Whether the registry call counter must move during the query.
  bool readsRegistry;
};
void PrintTo(const GuardCase &c, std::ostream *os) { *os << "product type " << c.productType; }


// Deriving from LoggingSwitch brings its TearDown along, which clears the override each case sets.
class ProductTypeGuard : public LoggingSwitch, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(ProductTypeGuard, RestrictedTypesSkipTheRegistry) {
  PlatformSetProductTypeOverride(true, GetParam().productType);
  const uint32_t calls = PlatformRegistryCalls();
  // The null record rules out the pipe step, so what remains to observe is the product type check
  // and the registry.
  EXPECT_EQ(TraceQueryEnabled(nullptr, u"APO", u"Nombrix"), 0);
  // Only whether the counter moved is compared, not by how much, so the number of registry calls
  // per query is free to change.
  EXPECT_EQ(PlatformRegistryCalls() != calls, GetParam().readsRegistry);
}

// 0xBC and 0xBE sit on either side of 0xBD, so a range test in place of an exact comparison would
// fail here. The names use decimal: 0xBD becomes Type189.
INSTANTIATE_TEST_SUITE_P(Types, ProductTypeGuard,
                         ::testing::Values(GuardCase{0xBD, false}, GuardCase{0xABCDABCD, false}, GuardCase{0, true},
                                           GuardCase{0xBC, true}, GuardCase{0xBE, true}),
                         [](const auto &info) { return "Type" + std::to_string(info.param.productType); });

TEST_F(LoggingSwitch, RestrictedTypeStillKeepsAnOpenedPipe) {
  // The guard returns what the pipe step found: logging on, the pipe kept, no registry.
  for (uint32_t productType : {0xBDu, 0xABCDABCDu}) {
    // Listener and record live for one pass, so the second product type starts with a new socket
    // on index 0 and no open pipe.
    SocketListener listener(0);
    TracedRecord traced;
    PlatformSetProductTypeOverride(true, productType);
    const uint32_t calls = PlatformRegistryCalls();
    EXPECT_EQ(TraceQueryEnabled(&traced.record, u"APO", u"Nombrix"), 1) << productType;
    EXPECT_NE(traced.record.LogPipe, nullptr) << productType;
    EXPECT_EQ(PlatformRegistryCalls(), calls) << productType;
    TraceLog(&traced.record, u"kept\n", 0);
    // Closed before the lines are counted, so the write is over by then.
    TraceClosePipe(&traced.record);
    EXPECT_EQ(listener.Lines().size(), 1u) << productType;
  }
}

TEST_F(LoggingSwitch, SystemQueryTracesItsLinesOnlyWithLoggingOn) {
  PlatformSetProductTypeOverride(true, 0xBD);
  DebugCapture capture;
  PlatformOsVersionInfo version{};
  // Both outputs start at zero, so the values checked below must come from the query itself, which
  // fills them even without a record.
  uint32_t productType = 0;
  EXPECT_EQ(DBG_TRACE_GetSystemInfo(nullptr, &version, &productType), 1);
  EXPECT_EQ(version.OSVersionInfoSize, 284u);
  EXPECT_EQ(productType, 0xBDu);
  TracedRecord off(false);
  EXPECT_EQ(DBG_TRACE_GetSystemInfo(&off.record, &version, &productType), 1);
  // Covers both calls so far, the one with a null record and the one with logging off.
  EXPECT_TRUE(capture.Lines().empty());

  TracedRecord traced;
  EXPECT_EQ(DBG_TRACE_GetSystemInfo(&traced.record, &version, &productType), 1);
  // Linux has no Windows version: the query reports 0.0.0 and the product type it is given.
  const std::u16string h = Header("Nombrix", traced.record.InstanceNumber);
  const std::vector<std::u16string> expected = {
      h + u"{ DBG_TRACE_GetSystemInfo()\n", h + u"  Windows verson: 0.0.0\n", h + u"  Windows product type: 0xBD\n",
      h + u"} DBG_TRACE_GetSystemInfo()\n"};
  EXPECT_EQ(capture.Lines(), expected);
}

// The root is asked for twice, first without an override and then with 0xABCDABCD. Both calls
// answer local machine, but only the second logs a failed device node lookup, so the lines show
// which way each answer was reached. The nested system query is indented one step further than its
// caller.
TEST_F(LoggingSwitch, RegistryRootIsLocalMachineUnlessTheDeviceKeyOpens) {
  DebugCapture capture;
  TracedRecord traced;
  EXPECT_EQ(DBG_TRACE_GetAPORootRegKeyHandle(&traced.record, u"SWD\\MMDEVAPI\\none"), PlatformRegistryLocalMachine());
  PlatformSetProductTypeOverride(true, 0xABCDABCD);
  EXPECT_EQ(DBG_TRACE_GetAPORootRegKeyHandle(&traced.record, u"SWD\\MMDEVAPI\\none"), PlatformRegistryLocalMachine());
  const std::u16string h = Header("Nombrix", traced.record.InstanceNumber);
  const std::vector<std::u16string> expected = {
      h + u"{ DBG_TRACE_GetAPORootRegKeyHandle()\n",
      h + u"  { DBG_TRACE_GetSystemInfo()\n",
      h + u"    Windows verson: 0.0.0\n",
      h + u"    Windows product type: 0x0\n",
      h + u"  } DBG_TRACE_GetSystemInfo()\n",
      h + u"} DBG_TRACE_GetAPORootRegKeyHandle()\n",
      h + u"{ DBG_TRACE_GetAPORootRegKeyHandle()\n",
      h + u"  { DBG_TRACE_GetSystemInfo()\n",
      h + u"    Windows verson: 0.0.0\n",
      h + u"    Windows product type: 0xABCDABCD\n",
      h + u"  } DBG_TRACE_GetSystemInfo()\n",
      h + u"  Failed to access endpoint's device node with error code: 13\n",  // CR_NO_SUCH_DEVNODE
      h + u"} DBG_TRACE_GetAPORootRegKeyHandle()\n",
  };
  EXPECT_EQ(capture.Lines(), expected);
  // Asked after the lines were compared; without a record the answer is still local machine.
  EXPECT_EQ(DBG_TRACE_GetAPORootRegKeyHandle(nullptr, u"x"), PlatformRegistryLocalMachine());
}

}  // namespace
}  // namespace bvdsp

#endif  // !_WIN32
