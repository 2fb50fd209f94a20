// Where the rendered file goes: devices and FIFOs are written, not replaced; links are
// followed; an existing file keeps its mode and survives a failed or interrupted render;
// the input is never overwritten.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <system_error>
#include <thread>

#include "render/render_program_fixture.h"

namespace {

using namespace render_test;

constexpr int kFrames = 4800;

class RenderDestinations : public RenderProgram {
 protected:
  void SetUp() override {
    RenderProgram::SetUp();
    WriteNoise71(Path("in.wav"), kFrames);
  }
  // What a plain render of in.wav writes.
  WavContents ReferenceRender() {
    const RunResult run = Run("in.wav reference.wav");
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    WavContents contents = ReadWav(Path("reference.wav"));
    EXPECT_EQ(contents.frames, kFrames);
    fs::remove(Path("reference.wav"));
    return contents;
  }
};

// The same samples in the same layout (the PEAK chunk's time stamp differs between runs).
void ExpectSameRender(const std::string &path, const WavContents &expected) {
  const WavContents got = ReadWav(path);
  EXPECT_EQ(got.channels, expected.channels);
  EXPECT_EQ(got.samples, expected.samples);
  EXPECT_EQ(ChannelMaskOfWav(path), 0x3u);
}

struct DeviceCase {
  const char *device;  // a character device of the system
  unsigned major, minor;
  bool succeeds;
  const char *message;
};

void PrintTo(const DeviceCase &c, std::ostream *os) { *os << c.device; }

class RenderToDevice : public RenderDestinations, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(RenderToDevice, WritesIntoTheDeviceAndLeavesItADevice) {
  const DeviceCase &c = GetParam();
  // A program that replaced its output would, run as root, replace the machine's own
  // device: write into a node of the same device in the test directory where one can be
  // made. Without the privilege to make one, the system's node cannot be replaced either.
  std::string node = Path("device");
  bool own = mknod(node.c_str(), S_IFCHR | 0666, makedev(c.major, c.minor)) == 0;
  if (own) {
    const int fd = open(node.c_str(), O_WRONLY);  // fails where the file system is mounted nodev
    own = fd >= 0;
    if (own) close(fd);
    if (!own) fs::remove(node);
  }
  if (!own) {
    if (geteuid() == 0) GTEST_SKIP() << "root without the right to make device nodes";
    node = c.device;
  }
  const RunResult run = Run("in.wav " + node);
  EXPECT_EQ(run.exitCode == 0, c.succeeds) << run.stderrText;
  EXPECT_NE(run.stderrText.find(c.message), std::string::npos) << run.stderrText;
  struct stat st {};
  ASSERT_EQ(stat(node.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode)) << node << " was replaced";
  EXPECT_EQ(Leftovers({"in.wav", "device"}), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Devices, RenderToDevice,
                         ::testing::Values(DeviceCase{"/dev/null", 1, 3, true, ""},
                                           DeviceCase{"/dev/full", 1, 7, false, "No space left on device"}),
                         [](const ::testing::TestParamInfo<DeviceCase> &info) {
                           return std::string(info.param.device).substr(5);
                         });

TEST_F(RenderDestinations, FifoReaderReceivesTheWholeFile) {
  const WavContents expected = ReferenceRender();
  ASSERT_EQ(mkfifo(Path("pipe.wav").c_str(), 0600), 0);
  std::vector<uint8_t> received;
  std::thread reader([&] { received = ReadBytes(Path("pipe.wav")); });
  const RunResult run = Run("in.wav pipe.wav");
  // Should the program have failed before opening the FIFO, release the reader.
  const int unblock = open(Path("pipe.wav").c_str(), O_WRONLY | O_NONBLOCK);
  if (unblock >= 0) close(unblock);
  reader.join();
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  std::ofstream(Path("received.wav"), std::ios::binary)
      .write(reinterpret_cast<const char *>(received.data()), std::streamsize(received.size()));
  ExpectSameRender(Path("received.wav"), expected);
  struct stat st {};
  ASSERT_EQ(lstat(Path("pipe.wav").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(RenderDestinations, FollowsSymbolicLinksToTheirTarget) {
  const WavContents expected = ReferenceRender();
  fs::create_directories(Path("store"));
  // link.wav -> store/target.wav (exists); chain.wav -> link2.wav -> store/new.wav (not yet).
  std::ofstream(Path("store/target.wav")) << "old contents";
  fs::create_symlink("store/target.wav", Path("link.wav"));
  fs::create_symlink("store/new.wav", Path("link2.wav"));
  fs::create_symlink("link2.wav", Path("chain.wav"));
  for (const auto &[link, target] : {std::pair{"link.wav", "store/target.wav"}, std::pair{"chain.wav", "store/new.wav"}}) {
    SCOPED_TRACE(link);
    const RunResult run = Run(std::string("in.wav ") + link);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_TRUE(fs::is_symlink(Path(link)));
    ExpectSameRender(Path(target), expected);
  }
  EXPECT_EQ(fs::read_symlink(Path("link.wav")), "store/target.wav");
  EXPECT_EQ(Leftovers({"in.wav", "store", "link.wav", "link2.wav", "chain.wav"}), std::vector<std::string>{});
  std::vector<std::string> stored;
  for (const auto &entry : fs::directory_iterator(Path("store"))) stored.push_back(entry.path().filename().string());
  std::sort(stored.begin(), stored.end());
  EXPECT_EQ(stored, (std::vector<std::string>{"new.wav", "target.wav"}));
}

TEST_F(RenderDestinations, ExistingFileKeepsItsModeAndNewFileFollowsTheUmask) {
  struct ModeCase {
    const char *name;
    int existingMode;  // -1: the file does not exist yet
    const char *umask;
    int expectedMode;
  };
  const ModeCase cases[] = {
      {"group-readable", 0640, "022", 0640},
      {"private", 0600, "022", 0600},
      {"odd bits", 0604, "077", 0604},
      {"new under 027", -1, "027", 0640},
      {"new under 002", -1, "002", 0664},
  };
  for (const ModeCase &c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Path("out.wav"));
    if (c.existingMode >= 0) {
      std::ofstream(Path("out.wav")) << "old contents";
      ASSERT_EQ(chmod(Path("out.wav").c_str(), mode_t(c.existingMode)), 0);
    }
    const RunResult run = RunShell(std::string("umask ") + c.umask + "; " + BVDSP_RENDER_PROGRAM + " --library " +
                                   BVDSP_SHARED_LIBRARY + " --quiet in.wav out.wav");
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    struct stat st {};
    ASSERT_EQ(stat(Path("out.wav").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t(c.expectedMode));
    EXPECT_EQ(ReadWav(Path("out.wav")).frames, kFrames);
  }
}

TEST_F(RenderDestinations, RefusesToOverwriteTheInputUnderAnyName) {
  fs::create_directories(Path("sub"));
  fs::create_hard_link(Path("in.wav"), Path("hard.wav"));
  fs::create_symlink("in.wav", Path("soft.wav"));
  const std::vector<uint8_t> original = ReadBytes(Path("in.wav"));
  for (const char *output : {"in.wav", "./sub/../in.wav", "hard.wav", "soft.wav"}) {
    SCOPED_TRACE(output);
    const RunResult run = Run(std::string("in.wav ") + output);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.stderrText.find("is the input file"), std::string::npos) << run.stderrText;
    EXPECT_EQ(ReadBytes(Path("in.wav")), original);
  }
  EXPECT_EQ(Leftovers({"in.wav", "sub", "hard.wav", "soft.wav"}), std::vector<std::string>{});
}

class RenderInterrupted : public RenderProgram, public ::testing::WithParamInterface<int> {};

TEST_P(RenderInterrupted, RemovesItsTemporaryFileAndKeepsTheOldOutput) {
  const int signal = GetParam();
  // Long enough to be caught mid-render: 10 s of 7.1 one frame per block take a second
  // or more, the signal comes after the first few hundred frames.
  WriteNoise71(Path("in.wav"), 10 * 48000);
  std::ofstream(Path("out.wav")) << "the previous render";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (chdir(dir_.c_str()) != 0) _exit(127);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    dup2(devnull, 2);
    execl(BVDSP_RENDER_PROGRAM, BVDSP_RENDER_PROGRAM, "--library", BVDSP_SHARED_LIBRARY, "--quiet", "--block-size",
          "1", "in.wav", "out.wav", static_cast<char *>(nullptr));
    _exit(127);
  }
  // Wait until the temporary file holds more than its header and one block (a header is
  // well under 1 KiB, a block of one frame a few bytes): the render is then writing audio.
  constexpr uintmax_t kPastHeaderAndOneBlock = 1024;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool writing = false;
  while (!writing && std::chrono::steady_clock::now() < deadline) {
    for (const auto &entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename().string().find(".partial-") == std::string::npos) continue;
      std::error_code error;
      const uintmax_t size = fs::file_size(entry.path(), error);
      writing = writing || (!error && size > kPastHeaderAndOneBlock);
    }
    if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!writing) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    FAIL() << "the temporary file did not grow past one block";
  }
  ASSERT_EQ(kill(child, signal), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the render ended before the signal; exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), signal);
  EXPECT_EQ(Leftovers({"in.wav", "out.wav"}), std::vector<std::string>{});
  EXPECT_EQ(ReadText(Path("out.wav")), "the previous render");
}

INSTANTIATE_TEST_SUITE_P(Signals, RenderInterrupted, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int> &info) {
                           return std::string(info.param == SIGINT ? "SIGINT" : info.param == SIGTERM ? "SIGTERM" : "SIGHUP");
                         });

}  // namespace
