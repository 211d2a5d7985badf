// Saving without ever leaving a half-written file: the bytes go to a temporary beside the
// final name, which takes its place only when the writer succeeded.
#pragma once
#include <string>

#include "platform/stream.h"

class TReplaceFileStream : public TFileStream {
 public:
  // Creates the temporary in the final file's folder (so the rename cannot cross file
  // systems), with the permissions an existing file has. A target that exists but is not a
  // regular file (a device, a pipe) is written in place. Raises EFCreateError with the final
  // path when nothing can be created.
  explicit TReplaceFileStream(const std::string& path);
  // Without Commit the temporary is removed and an existing file keeps its contents.
  ~TReplaceFileStream() override;

  // Puts the written file in place of the final name; raises EFCreateError when it cannot.
  void Commit();
  const std::string& TargetName() const { return target_; }

 private:
  struct TOpened {
    std::string target, temp;
    int fd;
  };
  static TOpened Open(const std::string& path);
  explicit TReplaceFileStream(const TOpened& opened);

  std::string target_;
  std::string temp_;  // empty when writing in place
  bool committed_ = false;
};
