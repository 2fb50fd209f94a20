#include "output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace render {
namespace {

// Names of the temporary files that a signal must remove. The handler reads only these
// fixed buffers and flags, so it needs nothing that is not async-signal-safe.
constexpr int kCleanupSlots = 4;
char gCleanupPaths[kCleanupSlots][PATH_MAX];
volatile sig_atomic_t gCleanupActive[kCleanupSlots];
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemoveTemporariesAndExit(int signal) {
  for (int i = 0; i < kCleanupSlots; ++i) {
    if (gCleanupActive[i]) unlink(gCleanupPaths[i]);
  }
  // End the program by the same signal, so the caller sees how it ended.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  raise(signal);
}

// Holds the cleanup signals off while a temporary file is created and registered, or
// renamed and forgotten, so that no signal falls between the two.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int s : kCleanupSignals) sigaddset(&held, s);
    sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_;
};

std::string ErrnoText() { return std::strerror(errno); }

std::string DirectoryOf(const std::string &path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows a chain of symbolic links whose last target does not exist yet: that target is
// the file to create. False when the chain is too long or unreadable.
bool FollowDanglingLink(const std::string &link, std::string *target) {
  std::string current = link;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (lstat(current.c_str(), &st) != 0) {
      *target = current;
      return errno == ENOENT;
    }
    if (!S_ISLNK(st.st_mode)) {
      *target = current;
      return true;
    }
    char buffer[PATH_MAX];
    const ssize_t n = readlink(current.c_str(), buffer, sizeof buffer - 1);
    if (n < 0) return false;
    const std::string next(buffer, size_t(n));
    current = next[0] == '/' ? next : DirectoryOf(current) + "/" + next;
  }
  return false;
}

bool WriteAll(int fd, const char *data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

}  // namespace

FileIdentity IdentityOf(const std::string &path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return {};
  return {true, st.st_dev, st.st_ino};
}

void InstallInterruptCleanup() {
  struct sigaction action {};
  action.sa_handler = RemoveTemporariesAndExit;
  sigemptyset(&action.sa_mask);
  for (int s : kCleanupSignals) sigaddset(&action.sa_mask, s);
  for (int s : kCleanupSignals) sigaction(s, &action, nullptr);
  // A FIFO reader that goes away shows as a write error, not as a silent death.
  signal(SIGPIPE, SIG_IGN);
}

OutputFile::OutputFile(const std::string &path, const FileIdentity &forbidden) : path_(path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    if (FileIdentity{true, st.st_dev, st.st_ino} == forbidden) {
      error_ = path + ": is the input file; give another output name";
      return;
    }
    if (S_ISDIR(st.st_mode)) {
      error_ = path + ": is a directory";
      return;
    }
    if (S_ISREG(st.st_mode)) {
      char resolved[PATH_MAX];
      if (!realpath(path.c_str(), resolved)) {
        error_ = path + ": cannot resolve the path (" + ErrnoText() + ")";
        return;
      }
      PrepareRegular(resolved, &st);
      return;
    }
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
      // Opening a FIFO waits here for its reader, before anything is rendered.
      destination_ = path;
      directFd_ = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (directFd_ < 0) {
        error_ = path + ": cannot open for writing (" + ErrnoText() + ")";
        return;
      }
      std::string name = (std::getenv("TMPDIR") && *std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
      name += "/bvdsp-render-XXXXXX";
      SignalsHeld held;
      fd_ = mkstemp(name.data());
      if (fd_ < 0) {
        error_ = "cannot create a temporary file for " + path + " in " + DirectoryOf(name) + " (" + ErrnoText() + ")";
        return;
      }
      unlink(name.c_str());  // unnamed: nothing is left behind however the program ends
      return;
    }
    error_ = path + ": is neither a regular file, a character device nor a FIFO; refusing to write it";
    return;
  }
  if (errno != ENOENT) {
    error_ = path + ": " + ErrnoText();
    return;
  }
  std::string target;
  if (!FollowDanglingLink(path, &target)) {
    error_ = path + ": cannot follow the symbolic link";
    return;
  }
  // One spelling per new file, so that two names of it compare equal.
  char directory[PATH_MAX];
  if (realpath(DirectoryOf(target).c_str(), directory)) {
    target = std::string(directory) + "/" + target.substr(target.find_last_of('/') + 1);
  }
  PrepareRegular(target, nullptr);
}

bool OutputFile::PrepareRegular(const std::string &target, const struct stat *existing) {
  destination_ = target;
  mode_t mode;
  if (existing) {
    mode = existing->st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  const std::string name = target + ".partial-XXXXXX";
  if (name.size() >= PATH_MAX) return error_ = path_ + ": the path is too long", false;
  for (int slot = 0; slot < kCleanupSlots; ++slot) {
    if (gCleanupActive[slot]) continue;
    SignalsHeld held;
    std::memcpy(gCleanupPaths[slot], name.c_str(), name.size() + 1);
    fd_ = mkostemp(gCleanupPaths[slot], O_CLOEXEC);
    if (fd_ < 0) {
      error_ = path_ + ": cannot create a temporary file in " + DirectoryOf(target) + " (" + ErrnoText() + ")";
      return false;
    }
    gCleanupActive[slot] = 1;
    cleanupSlot_ = slot;
    temporaryPath_ = gCleanupPaths[slot];
    break;
  }
  if (fd_ < 0) return error_ = path_ + ": too many output files", false;
  if (fchmod(fd_, mode) != 0) return error_ = path_ + ": cannot set the file mode (" + ErrnoText() + ")", false;
  if (existing && fchown(fd_, existing->st_uid, existing->st_gid) != 0) {
    // Only the owner's group, or nothing, may be kept without privileges.
    [[maybe_unused]] const int ignored = fchown(fd_, uid_t(-1), existing->st_gid);
  }
  return true;
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) close(fd_);
  if (directFd_ >= 0) close(directFd_);
  if (cleanupSlot_ >= 0) {
    SignalsHeld held;
    if (!committed_) unlink(temporaryPath_.c_str());
    gCleanupActive[cleanupSlot_] = 0;
  }
}

bool OutputFile::Write(const std::string &text) {
  if (!ok()) return false;
  if (!WriteAll(fd_, text.data(), text.size())) return error_ = path_ + ": write failed (" + ErrnoText() + ")", false;
  return true;
}

bool OutputFile::CopyIntoDestination() {
  if (lseek(fd_, 0, SEEK_SET) != 0) return error_ = path_ + ": cannot reread the rendered file", false;
  char buffer[1 << 16];
  while (true) {
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return error_ = path_ + ": cannot reread the rendered file (" + ErrnoText() + ")", false;
    if (n == 0) break;
    if (!WriteAll(directFd_, buffer, size_t(n))) return error_ = path_ + ": write failed (" + ErrnoText() + ")", false;
  }
  if (close(directFd_) != 0) {
    directFd_ = -1;
    return error_ = path_ + ": write failed (" + ErrnoText() + ")", false;
  }
  directFd_ = -1;
  return true;
}

bool OutputFile::Commit() {
  if (!ok()) return false;
  if (directFd_ >= 0) {
    if (!CopyIntoDestination()) return false;
    committed_ = true;
    return true;
  }
  if (fsync(fd_) != 0 || close(fd_) != 0) {
    fd_ = -1;
    return error_ = path_ + ": cannot finish the file (" + ErrnoText() + ")", false;
  }
  fd_ = -1;
  SignalsHeld held;
  if (rename(temporaryPath_.c_str(), destination_.c_str()) != 0) {
    return error_ = path_ + ": cannot move the rendered file into place (" + ErrnoText() + ")", false;
  }
  committed_ = true;
  return true;
}

}  // namespace render
