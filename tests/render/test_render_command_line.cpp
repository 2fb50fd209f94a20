// The program's command-line conventions, and where it finds the engine library when
// it is not told.
#include <dlfcn.h>
#include <sys/stat.h>

#include <regex>

#include "render/render_program_fixture.h"

namespace {

using namespace render_test;

TEST_F(RenderProgram, VersionAndHelpAnswerWithoutALibrary) {
  const std::string program = std::string(BVDSP_RENDER_PROGRAM) + " --library " + Path("absent.so");
  const RunResult version = RunShell(program + " --version");
  EXPECT_EQ(version.exitCode, 0) << version.stderrText;
  EXPECT_TRUE(std::regex_search(version.stdoutText, std::regex("^bvdsp-render [0-9]+\\.[0-9]+(\\.[0-9]+)?\n$")))
      << version.stdoutText;
  const RunResult help = RunShell(program + " --help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.stdoutText.find("usage: bvdsp-render"), std::string::npos);
  EXPECT_NE(help.stdoutText.find("--version"), std::string::npos);
}

TEST_F(RenderProgram, DoubleDashEndsTheOptions) {
  WriteWav(Path("-in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, Noise(2 * 500, 1, 0.1f));
  const RunResult run = Run("-- -in.wav --out.wav");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(ReadWav(Path("--out.wav")).frames, 500);
  // Without it, the names are taken for options.
  EXPECT_NE(Run("-in.wav --out.wav").exitCode, 0);
}

// The program copied into a fresh prefix, with the library where an installation puts it.
TEST_F(RenderProgram, FindsTheLibraryBesideItInItsPrefixAndOnTheSearchPath) {
  struct {
    const char *name;
    const char *libraryCopy;    // relative to the prefix; empty: none
    const char *searchPath;     // LD_LIBRARY_PATH, relative to the prefix
    bool found;
  } cases[] = {
      {"beside the program", "bin/libbvdsp.so", "", true},
      {"prefix lib, versioned", "lib/libbvdsp.so.1", "", true},
      {"prefix lib, development name", "lib/libbvdsp.so", "", true},
#if defined(__x86_64__)
      {"prefix multiarch lib", "lib/x86_64-linux-gnu/libbvdsp.so.1", "", true},
#endif
      {"system search path", "elsewhere/libbvdsp.so.1", "elsewhere", true},
      {"nowhere", "", "", false},
  };
  WriteWav(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, Noise(2 * 500, 1, 0.1f));
  // A machine with the library installed finds it on the search path in every case.
  bool installed = false;
  for (const char *name : {"libbvdsp.so.1", "libbvdsp.so"}) {
    if (void *handle = dlopen(name, RTLD_LAZY | RTLD_LOCAL)) {
      installed = true;
      dlclose(handle);
    }
  }
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.found && installed) continue;
    const std::string prefix = Path("prefix");
    fs::remove_all(prefix);
    fs::create_directories(prefix + "/bin");
    fs::copy_file(BVDSP_RENDER_PROGRAM, prefix + "/bin/bvdsp-render");
    ASSERT_EQ(chmod((prefix + "/bin/bvdsp-render").c_str(), 0755), 0);
    if (*c.libraryCopy) {
      const fs::path library = fs::path(prefix) / c.libraryCopy;
      fs::create_directories(library.parent_path());
      fs::copy_file(BVDSP_SHARED_LIBRARY, library);
    }
    const std::string searchPath = *c.searchPath ? prefix + "/" + c.searchPath : "";
    const RunResult run = RunShell("env -u BVDSP_LIBRARY LD_LIBRARY_PATH='" + searchPath + "' " + prefix +
                                   "/bin/bvdsp-render --quiet in.wav out.wav");
    EXPECT_EQ(run.exitCode == 0, c.found) << run.stderrText;
    if (!c.found) EXPECT_NE(run.stderrText.find("cannot find the engine library"), std::string::npos) << run.stderrText;
    fs::remove(Path("out.wav"));
  }
}

}  // namespace
