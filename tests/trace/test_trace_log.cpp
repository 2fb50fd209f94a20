// The line writer and the scoped tracer: line text byte for byte, the 4095-character cut,
// indentation, both sinks.
// Linux: the debugger-output sink and the log pipe as a Unix socket (the Windows build
// checks the same lines through the real calls in tests/windows).
#if !defined(_WIN32)
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "trace_fixture.h"

namespace bvdsp {
namespace {

using test::DebugCapture;
using test::Header;
using test::TracedRecord;
using test::Widen;

// The inner block ends the scope before the comparison, since the closing brace line is written by
// the scope's destructor.
TEST(TraceLog, TracedPathWritesHeaderIndentationBracesAndExitLine) {
  DebugCapture capture;
  TracedRecord traced;
  const uint32_t n = traced.record.InstanceNumber;
  {
    TraceScope scope(&traced.record, u"BVDSPAPI_Initialize");
    // The 4 is the number of arguments that follow. A null string among them must print as (null)
    // instead of being read.
    TraceLog(&traced.record, u"Hardware = %i, PlatformName = %s, CommandLine = %s, HostType = %i.\n", 4, 1,
             static_cast<const char16_t *>(nullptr), u"host.exe -x", 3);
  }
  const std::u16string h = Header("Nombrix", n);
  const std::vector<std::u16string> expected = {
      h + u"{ BVDSPAPI_Initialize()\n",
      h + u"  Hardware = 1, PlatformName = (null), CommandLine = host.exe -x, HostType = 3.\n",
      h + u"} BVDSPAPI_Initialize()\n",
  };
  EXPECT_EQ(capture.Lines(), expected);
  EXPECT_EQ(traced.record.IndentDepth, 0);
}

// Each scope adds two to the depth, so two of them give 4, and leaving the inner one must bring
// the next message back to 2.
TEST(TraceLog, NestedScopesStepInByTwoAndReturnToTheirDepth) {
  DebugCapture capture;
  TracedRecord traced;
  {
    TraceScope outer(&traced.record, u"Outer");
    {
      TraceScope inner(&traced.record, u"Inner");
      TraceLog(&traced.record, u"deep\n", 0);
      EXPECT_EQ(traced.record.IndentDepth, 4);
    }
    TraceLog(&traced.record, u"shallow\n", 0);
  }
  const std::u16string h = Header("Nombrix", traced.record.InstanceNumber);
  const std::vector<std::u16string> expected = {
      h + u"{ Outer()\n", h + u"  { Inner()\n", h + u"    deep\n", h + u"  } Inner()\n",
      h + u"  shallow\n", h + u"} Outer()\n",
  };
  EXPECT_EQ(capture.Lines(), expected);
  EXPECT_EQ(traced.record.IndentDepth, 0);
  // The indentation text has to be empty again too; a depth of 0 alone would not show leftover
  // spaces.
  EXPECT_EQ(traced.record.IndentText[0], 0);
}

// The argument text stands between the parentheses on both lines, so an exit can be matched to its
// entry.
TEST(TraceLog, ScopeWithArgumentsShowsThemOnEntryAndExit) {
  DebugCapture capture;
  TracedRecord traced;
  { TraceScope scope(&traced.record, u"Open", u"id = 7"); }
  const std::u16string h = Header("Nombrix", traced.record.InstanceNumber);
  const std::vector<std::u16string> expected = {h + u"{ Open(id = 7)\n", h + u"} Open(id = 7)\n"};
  EXPECT_EQ(capture.Lines(), expected);
}

// Depth is checked inside the scopes and after them: a scope that wrote nothing on entry must
// neither indent nor unindent on exit.
TEST(TraceLog, LoggingOffOrNullRecordWritesNothingAndKeepsDepth) {
  DebugCapture capture;
  TracedRecord off(false);
  {
    TraceScope scope(&off.record, u"BVDSPAPI_Free");
    TraceScope withArguments(&off.record, u"Open", u"x");
    TraceScope none(nullptr, u"Nothing");
    EXPECT_EQ(off.record.IndentDepth, 0);
  }
  EXPECT_TRUE(capture.Lines().empty());
  EXPECT_EQ(off.record.IndentDepth, 0);
}

// A count of 0 means the text isn't used as a format. Otherwise %s and %i would read arguments
// that were never passed, and %% would shrink to one sign.
TEST(TraceLog, PercentSignWithCountZeroIsWrittenUnchanged) {
  DebugCapture capture;
  TracedRecord traced;
  TraceLog(&traced.record, u"100% of %s and %i%%\n", 0);
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0], Header("Nombrix", traced.record.InstanceNumber) + u"100% of %s and %i%%\n");
}

// Header plus message of the given total length, written with argument count 0 (the
// message as it stands) or 1 (the message through "%s").
struct CutCase {
  // Includes the header, so the message is shorter by the header's length.
  size_t lineLength;
  uint32_t argCount;
};
void PrintTo(const CutCase &c, std::ostream *os) { *os << "line " << c.lineLength << ", args " << c.argCount; }


class TraceLogCut : public ::testing::TestWithParam<CutCase> {};

// A line over the limit keeps its first 4091 characters and ends in the four of \" ...\", which
// makes 4095 again. At 4096 characters the last five are therefore replaced by four.
TEST_P(TraceLogCut, LinesUpTo4095AreWholeLongerOnesEndInEllipsis) {
  DebugCapture capture;
  TracedRecord traced;
  const std::u16string h = Header("Nombrix", traced.record.InstanceNumber);
  std::u16string message;
  // Cycling through the alphabet makes neighbouring characters differ, so a cut that is off by one
  // changes the compared text.
  for (size_t i = 0; message.size() + h.size() < GetParam().lineLength; ++i) message += static_cast<char16_t>(u'a' + i % 26);
  if (GetParam().argCount == 0) {
    TraceLog(&traced.record, message.c_str(), 0);
  } else {
    // Sends the same text through the formatter, which has to cut at the same place as the
    // unformatted path.
    TraceLog(&traced.record, u"%s", 1, message.c_str());
  }
  ASSERT_EQ(capture.Lines().size(), 1u);
  const std::u16string line = capture.Lines()[0];
  const std::u16string whole = h + message;
  if (whole.size() <= 4095) {
    EXPECT_EQ(line, whole);
  } else {
    ASSERT_EQ(line.size(), 4095u);
    EXPECT_EQ(line.substr(0, 4091), whole.substr(0, 4091));
    EXPECT_EQ(line.substr(4091), u" ...");
  }
}

// 4095 is the longest line left whole and 4096 the shortest one cut; both are run with and without
// formatting.
INSTANTIATE_TEST_SUITE_P(Lengths, TraceLogCut,
                         ::testing::Values(CutCase{4094, 0}, CutCase{4095, 0}, CutCase{4096, 0}, CutCase{9000, 0},
                                           CutCase{4095, 1}, CutCase{4096, 1}, CutCase{9000, 1}),
                         [](const auto &info) {
                           return "Line" + std::to_string(info.param.lineLength) + "Args" +
                                  std::to_string(info.param.argCount);
                         });

TEST(TraceLog, MessageIsFormattedByCountNotByPlaceholders) {
  DebugCapture capture;
  TracedRecord traced;
  TraceLog(&traced.record, u"Gain = %f.\n", 1, 0.5);
  // No line break at the end, and the expected line has none either: the writer doesn't add one.
  TraceLog(&traced.record, u"Proposing %i Hz input sample rate.", 1, 48000);
  const std::u16string h = Header("Nombrix", traced.record.InstanceNumber);
  const std::vector<std::u16string> expected = {h + u"Gain = 0.500000.\n", h + u"Proposing 48000 Hz input sample rate."};
  EXPECT_EQ(capture.Lines(), expected);
}

// Twenty UTF-16 units take 40 bytes, and the terminating zero unit adds 2.
TEST(TraceLog, TwentyCharacterLineIsFortyTwoPipeBytes) {
  test::UsePrivateSocketDirectory();
  test::SocketListener listener(0);
  // The one-letter module name keeps the header short enough to leave room for a message within 20
  // characters.
  TracedRecord traced(true, u"X");
  traced.record.LogPipe = PlatformPipeOpen(test::LogPipeName(0).c_str());
  ASSERT_NE(traced.record.LogPipe, nullptr);
  const std::u16string h = Header("X", traced.record.InstanceNumber);
  // Must hold before the subtraction below, which is unsigned and would wrap to an enormous
  // message length.
  ASSERT_LT(h.size(), 20u);
  const std::u16string message(20 - h.size(), u'm');
  TraceLog(&traced.record, message.c_str(), 0);
  TraceClosePipe(&traced.record);

  const std::string bytes = listener.Received();
  ASSERT_EQ(bytes.size(), 42u);
  const std::u16string line = h + message;
  // Each unit arrives low byte first.
  for (size_t i = 0; i < 20; ++i) {
    EXPECT_EQ(static_cast<uint8_t>(bytes[2 * i]), line[i] & 0xFF) << i;
    EXPECT_EQ(static_cast<uint8_t>(bytes[2 * i + 1]), line[i] >> 8) << i;
  }
  EXPECT_EQ(bytes[40], 0);
  EXPECT_EQ(bytes[41], 0);
}

TEST(TraceLog, BothSinksGetEveryLineOfAScope) {
  test::UsePrivateSocketDirectory();
  test::SocketListener listener(0);
  DebugCapture capture;
  TracedRecord traced;
  traced.record.LogPipe = PlatformPipeOpen(test::LogPipeName(0).c_str());
  ASSERT_NE(traced.record.LogPipe, nullptr);
  {
    TraceScope scope(&traced.record, u"BVDSPAPI_SetInputGain");
    TraceLog(&traced.record, u"Gain = %f.\n", 1, 2.0);
  }
  TraceClosePipe(&traced.record);
  EXPECT_EQ(listener.Lines(), capture.Lines());
  // Two empty lists would be equal as well, so the count makes sure that entry, message and exit
  // were really written.
  EXPECT_EQ(capture.Lines().size(), 3u);
}

TEST(TraceLog, PipeWhoseReaderHasGoneKeepsItsHandleAndDebugOutputGoesOn) {
  test::UsePrivateSocketDirectory();
  test::SocketListener listener(0, test::SocketListener::Mode::CloseAtOnce);
  DebugCapture capture;
  TracedRecord traced;
  traced.record.LogPipe = PlatformPipeOpen(test::LogPipeName(0).c_str());
  ASSERT_NE(traced.record.LogPipe, nullptr);
  // Waits until the reader is gone, so the writes below meet a broken connection and not one about
  // to break.
  listener.WaitForHangUp();
  const PlatformPipeHandle pipe = traced.record.LogPipe;
  // Several lines: the first may still be buffered, the next meet the broken connection
  // (which must not raise SIGPIPE).
  for (int i = 0; i < 4; ++i) TraceLog(&traced.record, u"line %i\n", 1, i);
  // A failed write neither closes nor clears the handle; closing stays with TraceClosePipe.
  EXPECT_EQ(traced.record.LogPipe, pipe);
  EXPECT_EQ(capture.Lines().size(), 4u);
  TraceClosePipe(&traced.record);
}

// A listener that accepts and then reads nothing: once the socket's buffer is full, lines
// are lost on the pipe, but no write waits. What it reads later is whole lines in order,
// and the debugger output has every line.
TEST(TraceLog, ListenerThatStopsReadingLosesLinesAndHoldsNoWriterUp) {
  test::UsePrivateSocketDirectory();
  test::SocketListener listener(0, test::SocketListener::Mode::Stalled);
  DebugCapture capture;
  TracedRecord traced;
  traced.record.LogPipe = PlatformPipeOpen(test::LogPipeName(0).c_str());
  ASSERT_NE(traced.record.LogPipe, nullptr);
  // About 2 MB of lines: far more than a socket buffers.
  constexpr int kLines = 5000;
  const std::u16string filler(200, u'f');
  // Filled by the writer thread and read only after join, so it needs no lock. The finished flag
  // is polled while the thread runs and therefore is atomic.
  std::vector<std::u16string> expected;
  std::atomic<bool> finished{false};
  std::thread writer([&] {
    const std::u16string h = Header("Nombrix", traced.record.InstanceNumber);
    for (int i = 0; i < kLines; ++i) {
      TraceLog(&traced.record, u"line %i %s\n", 2, i, filler.c_str());
      expected.push_back(h + Widen("line " + std::to_string(i) + " ") + filler + u"\n");
    }
    finished = true;
  });
  // Polls in steps of 10 ms for at least 20 seconds, so a writer that hangs fails the test instead
  // of blocking it forever.
  for (int waited = 0; !finished && waited < 20000; waited += 10) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Must be taken before reading starts: a blocked writer could finish after that and hide that it
  // had waited.
  const bool finishedUnread = finished;
  listener.StartReading();  // lets a write that waits go on, so the test can end
  writer.join();
  EXPECT_TRUE(finishedUnread) << "a trace write waited for a listener that does not read";
  TraceClosePipe(&traced.record);

  const std::vector<std::u16string> received = listener.Lines();
  // Proves that the buffer did fill up and lines were lost; otherwise the rest would say nothing
  // about a stalled listener.
  EXPECT_LT(received.size(), expected.size());
  ASSERT_FALSE(received.empty());
  // Checks that the received lines are a subsequence of the written ones. With 0, 1, 2, 3 written,
  // receiving 0, 3 passes by skipping 1 and 2, but 0, 3, 2 fails because the search never goes
  // back. A line cut in the middle matches nothing and runs to the end.
  size_t next = 0;
  for (size_t r = 0; r < received.size(); ++r) {
    while (next < expected.size() && expected[next] != received[r]) ++next;
    ASSERT_LT(next, expected.size()) << "received line " << r << " is no whole line, or is out of order";
    ++next;
  }
  // The debugger output must be complete even though the pipe lost lines.
  EXPECT_EQ(capture.Lines(), expected);
}

// TraceIndent and TraceUnindent at the bounds of the indentation.
struct IndentCase {
  int32_t start;
  bool indent;
  int32_t expected;
};
void PrintTo(const IndentCase &c, std::ostream *os) { *os << (c.indent ? "indent from " : "unindent from ") << c.start; }


class TraceIndentBounds : public ::testing::TestWithParam<IndentCase> {};

TEST_P(TraceIndentBounds, DepthStaysWithin0And1023AndTextFollowsIt) {
  DBG_TRACE record{};
  // Builds the start depth in steps of two and adds a single space for an odd rest: 1021 takes 510
  // indents to reach 1020, then one space by hand.
  while (record.IndentDepth < GetParam().start) {
    if (record.IndentDepth + 2 <= GetParam().start) {
      TraceIndent(&record);
    } else {
      record.IndentText[record.IndentDepth] = u' ';  // odd start depths
      record.IndentDepth += 1;
    }
  }
  const int32_t result = GetParam().indent ? TraceIndent(&record) : TraceUnindent(&record);
  EXPECT_EQ(result, GetParam().expected);
  EXPECT_EQ(record.IndentDepth, GetParam().expected);
  // Goes through all 1024 positions, so stale spaces beyond the depth are found too, and at depth
  // 1023 the last position must still be the terminating zero.
  for (int32_t i = 0; i < 1024; ++i) {
    EXPECT_EQ(record.IndentText[i], i < GetParam().expected ? u' ' : 0) << i;
  }
}

// Steps of two are clamped at both ends: 1021 goes to 1023 exactly, 1022 also stops at 1023, and 1
// drops to 0 instead of -1.
INSTANTIATE_TEST_SUITE_P(Bounds, TraceIndentBounds,
                         ::testing::Values(IndentCase{0, true, 2}, IndentCase{1020, true, 1022},
                                           IndentCase{1021, true, 1023}, IndentCase{1022, true, 1023},
                                           IndentCase{1023, true, 1023}, IndentCase{1023, false, 1021},
                                           IndentCase{4, false, 2}, IndentCase{1, false, 0},
                                           IndentCase{0, false, 0}),
                         [](const auto &info) {
                           return std::string(info.param.indent ? "Indent" : "Unindent") + "From" +
                                  std::to_string(info.param.start);
                         });

// Both functions return a depth, and without a record that depth is 0.
TEST(TraceIndent, NullRecordGivesZero) {
  EXPECT_EQ(TraceIndent(nullptr), 0);
  EXPECT_EQ(TraceUnindent(nullptr), 0);
}

TEST(TraceLog, DeepestIndentationStillFitsTheHeader) {
  DebugCapture capture;
  TracedRecord traced(true, std::u16string(255, u'T').c_str());
  // 600 steps of two would make 1200, so the depth is certain to have hit its limit of 1023.
  for (int i = 0; i < 600; ++i) TraceIndent(&traced.record);
  ASSERT_EQ(traced.record.IndentDepth, 1023);
  TraceLog(&traced.record, u"x", 0);
  ASSERT_EQ(capture.Lines().size(), 1u);
  const std::u16string line = capture.Lines()[0];
  EXPECT_EQ(line.substr(0, 255), std::u16string(255, u'T'));
  // The 1024 spaces are the 1023 of indentation and one more in front of them; with the x that
  // makes the 1025 characters taken from the end.
  EXPECT_EQ(line.substr(line.size() - 1025), std::u16string(1024, u' ') + u"x");
}

}  // namespace
}  // namespace bvdsp

#endif  // !_WIN32
