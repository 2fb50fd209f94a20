// Where a rendered file goes, written so that a failed or interrupted run never damages
// what was there before.
//
// A regular file (or a path that does not exist yet) is written as a temporary file in
// the destination's own directory and renamed over it only when the render succeeded;
// a symbolic link is followed to its target, and an existing file keeps its permission
// bits. Anything else that accepts writes (a character device such as /dev/null, a FIFO)
// is written directly, but only once the whole file is finished: the render goes into an
// unnamed temporary file first, so a failed render sends nothing. Directories, block
// devices and sockets are refused. SIGINT, SIGTERM and SIGHUP remove the temporary
// files before the program ends.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace render {

// Device and inode of a file that exists: two names of one file compare equal.
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity &other) const {
    return exists && other.exists && device == other.device && inode == other.inode;
  }
};
// The identity of the file a path names, following symbolic links.
FileIdentity IdentityOf(const std::string &path);

// Installs the handlers that remove registered temporary files on SIGINT, SIGTERM and
// SIGHUP and then end the program by the same signal. Call once, before any OutputFile.
void InstallInterruptCleanup();

class OutputFile {
 public:
  // Checks the destination and creates the temporary file; on failure ok() is false and
  // error() says why. `forbidden` names files that must not be overwritten (the input).
  OutputFile(const std::string &path, const FileIdentity &forbidden);
  ~OutputFile();  // removes the temporary file unless Commit() succeeded
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  bool ok() const { return error_.empty(); }
  const std::string &error() const { return error_; }
  // The file descriptor to write the contents to (seekable, read-write).
  int fd() const { return fd_; }
  // Writes all of text at the current position; false (with error()) on a write error.
  bool Write(const std::string &text);
  // The file that will be replaced or created (the path with its symbolic links followed).
  const std::string &destination() const { return destination_; }
  // Moves the written file into place (or copies it into the device or FIFO).
  bool Commit();

 private:
  bool PrepareRegular(const std::string &target, const struct stat *existing);
  bool CopyIntoDestination();

  std::string path_;
  std::string destination_;
  int fd_ = -1;
  int directFd_ = -1;      // the device or FIFO, when it is written directly
  int cleanupSlot_ = -1;   // the registered name of the temporary file, if it has one
  std::string temporaryPath_;
  bool committed_ = false;
  std::string error_;
};

}  // namespace render
