/*
 * Writes a file through a temporary sibling and renames it over the target on Commit: Open
 * resolves the target, creates the temporary and hands path and descriptor to the private
 * constructor, which passes them to TFileStream. The destructor unlinks the temporary unless
 * Commit succeeded, so an uncommitted write leaves the old file untouched.
 */
#include "platform/replace_file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/errors.h"

namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // Example: "/a" gives "/", "a" gives ".", and "/x/y/z" gives "/x/y".
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

TReplaceFileStream::TOpened TReplaceFileStream::Open(const std::string& path) {
  // A symbolic link stays a link: the file it points at is the one replaced.
  std::string target = path;
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists) {
    char resolved[PATH_MAX];
    // realpath follows the link, so the temporary sits beside the real file and the rename
    // replaces it, not the link.
    if (::realpath(path.c_str(), resolved) != nullptr) target = resolved;
    if (!S_ISREG(st.st_mode)) {
      const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      if (fd < 0) throw EFCreateError(path, std::strerror(errno));
      // An empty temp name makes the stream write in place and Commit skip the rename.
      return {target, {}, fd};
    }
  }
  // The name starts with a dot and carries a random tail; O_EXCL makes it ours alone, and the
  // mode 0666 passes through the umask as for any new file.
  const std::string stem = FolderOf(target) + "/." + BaseOf(target) + ".";
  std::random_device entropy;
  int err = EEXIST;
  // Only a name clash is retried, up to 64 times; any other error ends the loop and is raised.
  for (int attempt = 0; attempt < 64 && err == EEXIST; ++attempt) {
    char tail[16];
    std::snprintf(tail, sizeof tail, "%08x.tmp", static_cast<unsigned>(entropy()));
    const std::string temp = stem + tail;
    const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (exists) (void)::fchmod(fd, st.st_mode & 07777);
      return {target, temp, fd};
    }
    err = errno;
  }
  throw EFCreateError(path, std::strerror(err));
}

TReplaceFileStream::TReplaceFileStream(const std::string& path) : TReplaceFileStream(Open(path)) {}

TReplaceFileStream::TReplaceFileStream(const TOpened& opened)
    : TFileStream(opened.fd, opened.temp.empty() ? opened.target : opened.temp),
      target_(opened.target),
      temp_(opened.temp) {}

TReplaceFileStream::~TReplaceFileStream() {
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

void TReplaceFileStream::Commit() {
  if (committed_) return;
  if (!temp_.empty() && ::rename(temp_.c_str(), target_.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    throw EFCreateError(target_, reason);
  }
  committed_ = true;
}
