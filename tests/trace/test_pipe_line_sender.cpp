// Whole lines over a pipe that takes all, part or none of a write and never waits: a line
// that finds no room is lost, a line taken in part is finished before any later line, and
// the listener's byte stream is always whole lines one after another.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/pipe_line_sender.h"

namespace bvdsp {
namespace {

// A pipe end that takes at most `room` more bytes, like a non-blocking byte stream.
struct FakePipe {
  std::string stream;
  uint64_t room = 0;
  bool failed = false;
  int64_t operator()(const void *bytes, uint32_t size) {
    if (failed) return -1;
    const uint32_t taken = size < room ? size : static_cast<uint32_t>(room);
    stream.append(static_cast<const char *>(bytes), taken);
    room -= taken;
    return taken;
  }
};

constexpr uint64_t kAll = UINT64_MAX;

struct Step {
  uint64_t room;  // room the pipe gains before the line
  std::string line;
  bool sent;      // what Send answers
};

struct SenderCase {
  const char *name;
  std::vector<Step> steps;
  std::string stream;  // what the listener has at the end
  uint32_t pending;    // bytes of a line still owed at the end
};

void PrintTo(const SenderCase &c, std::ostream *os) { *os << c.name; }

class PipeLineSenderCases : public ::testing::TestWithParam<SenderCase> {};

TEST_P(PipeLineSenderCases, ListenerGetsOnlyWholeLines) {
  const SenderCase &c = GetParam();
  FakePipe pipe;
  auto sender = std::make_unique<PipeLineSender>();
  for (size_t i = 0; i < c.steps.size(); ++i) {
    const Step &step = c.steps[i];
    pipe.room = step.room == kAll ? kAll : pipe.room + step.room;
    EXPECT_EQ(sender->Send(step.line.data(), static_cast<uint32_t>(step.line.size()), pipe), step.sent) << "step " << i;
  }
  EXPECT_EQ(pipe.stream, c.stream);
  EXPECT_EQ(sender->PendingBytes(), c.pending);
}

INSTANTIATE_TEST_SUITE_P(
    Sender, PipeLineSenderCases,
    ::testing::Values(
        SenderCase{"Whole", {{kAll, "AAAA", true}, {kAll, "BB", true}}, "AAAABB", 0},
        SenderCase{"FullPipeLosesTheLineAndTheNextGoesWhole", {{0, "AAAA", false}, {4, "BBBB", true}}, "BBBB", 0},
        SenderCase{"PartTakenIsFinishedBeforeTheNextLine", {{2, "AAAA", true}, {6, "BBBB", true}}, "AAAABBBB", 0},
        SenderCase{"LinesAreLostWhileTheTailDoesNotFit",
                   {{2, "AAAA", true}, {1, "BBBB", false}, {0, "CCCC", false}, {5, "DDDD", true}},
                   "AAAADDDD",
                   0},
        SenderCase{"TailFinishedButNoRoomForTheNextLine", {{1, "AAAA", true}, {3, "BBBB", false}}, "AAAA", 0},
        SenderCase{"TailStillOwedAtTheEnd", {{3, "AAAAAA", true}, {0, "BB", false}}, "AAA", 3},
        SenderCase{"OverlongLineIsRefusedWhole",
                   {{kAll, std::string(PipeLineSender::kCapacity + 1, 'X'), false}, {kAll, "BB", true}},
                   "BB",
                   0},
        SenderCase{"LongestLineTakenInPartKeepsAllItsTail",
                   {{1, std::string(PipeLineSender::kCapacity, 'L'), true}},
                   "L",
                   PipeLineSender::kCapacity - 1}),
    [](const ::testing::TestParamInfo<SenderCase> &info) { return std::string(info.param.name); });

TEST(PipeLineSender, FailedPipeLosesTheLineAndKeepsTheTail) {
  FakePipe pipe;
  auto sender = std::make_unique<PipeLineSender>();
  pipe.room = 3;
  EXPECT_TRUE(sender->Send("AAAAAA", 6, pipe));
  pipe.failed = true;
  pipe.room = kAll;
  EXPECT_FALSE(sender->Send("BB", 2, pipe));
  EXPECT_FALSE(sender->FinishTail(pipe));
  EXPECT_EQ(sender->PendingBytes(), 3u);
  pipe.failed = false;
  EXPECT_TRUE(sender->FinishTail(pipe));
  EXPECT_EQ(pipe.stream, "AAAAAA");
}

// Random room and line lengths: the stream is always the lines that Send accepted, whole
// and in order, except that the last of them may still be owed its tail.
TEST(PipeLineSender, RandomRoomNeverSplitsOrMixesLines) {
  const uint32_t seed = std::random_device{}();
  SCOPED_TRACE(::testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  FakePipe pipe;
  auto sender = std::make_unique<PipeLineSender>();
  std::string accepted;
  for (int i = 0; i < 2000; ++i) {
    // Line i: its number, a run of filler, a zero; lengths up to the longest line.
    const uint32_t length = 1 + random() % (random() % 8 == 0 ? PipeLineSender::kCapacity : 64);
    std::string line = std::to_string(i) + ':';
    line.resize(length > line.size() + 1 ? length - 1 : line.size(), static_cast<char>('a' + i % 26));
    line += '\0';
    pipe.room += random() % 4 == 0 ? 0 : random() % 160;
    if (sender->Send(line.data(), static_cast<uint32_t>(line.size()), pipe)) accepted += line;
    ASSERT_EQ(pipe.stream.size() + sender->PendingBytes(), accepted.size()) << "line " << i;
    ASSERT_EQ(pipe.stream, accepted.substr(0, pipe.stream.size())) << "line " << i;
  }
  pipe.room = kAll;
  EXPECT_TRUE(sender->FinishTail(pipe));
  EXPECT_EQ(pipe.stream, accepted);
}

}  // namespace
}  // namespace bvdsp
