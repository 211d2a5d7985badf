/*
 * Tests the stream classes: growable memory, read-only memory views, files and the
 * replace-on-commit file stream, along with the exceptions they raise. Read and Write return the
 * byte count actually moved, while ReadBuffer throws on a short read. TReplaceFileStream puts its
 * bytes under the target name only on Commit; it follows a symbolic link to the real file and
 * writes a device in place. Each file test works in a fresh directory from MakeTempDir, so the
 * directory entries can be counted exactly.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/errors.h"
#include "platform/replace_file_stream.h"
#include "platform/stream.h"
#include "tests/common/test_util.h"

TEST(MemoryStream, WriteSeekReadAndGaps) {
  TMemoryStream ms;
  ms.WriteBuffer("abc", 3);
  EXPECT_EQ(ms.Size(), 3);
  EXPECT_EQ(ms.Seek(10, soBeginning), 10);  // past the end is allowed; a write fills the gap with zeros
  ms.WriteBuffer("z", 1);
  EXPECT_EQ(ms.Size(), 11);
  // The bytes from 3 to 9 between the old end and the seek position are zeros; index 5 is sampled.
  EXPECT_EQ(ms.Memory()[5], 0);
  EXPECT_EQ(ms.Seek(-1, soEnd), 10);
  char c = 0;
  // Read returns what is there, 1 byte, although 5 were asked for. A read at the end returns 0.
  EXPECT_EQ(ms.Read(&c, 5), 1);
  EXPECT_EQ(c, 'z');
  EXPECT_EQ(ms.Read(&c, 1), 0);
  EXPECT_EQ(ms.Seek(-100, soCurrent), -1);  // unreachable positions are refused, not clamped
  // The refused seek leaves the position at 11, where the read above stopped.
  EXPECT_EQ(ms.Position(), 11);
}

TEST(MemoryStream, ReadBufferRaisesOnShortRead) {
  TMemoryStream ms;
  ms.WriteBuffer("ab", 2);
  ms.SetPosition(0);
  char buf[4];
  // ReadBuffer needs the full count, so 2 available bytes for a request of 4 raise EReadError.
  EXPECT_THROW(ms.ReadBuffer(buf, 4), EReadError);
}

TEST(MemoryViewStream, ReadsOnlyWhatIsThere) {
  const uint8_t data[4] = {1, 2, 3, 4};
  TMemoryViewStream vs(data, sizeof data);
  uint8_t out[8] = {};
  EXPECT_EQ(vs.Read(out, 8), 4);
  EXPECT_EQ(out[3], 4);
  // The view cannot be written: Write returns 0 and the size stays 4.
  EXPECT_EQ(vs.Write(out, 1), 0);
  EXPECT_EQ(vs.Size(), 4);
}

TEST(FileStream, CreateWriteReopenRead) {
  const std::string dir = MakeTempDir("stream");
  const std::string path = dir + "/a.bin";
  {
    // The inner scope closes the created file before it is opened again for reading.
    TFileStream fs(path, fmCreate);
    fs.WriteBuffer("hello", 5);
    EXPECT_EQ(fs.Size(), 5);
  }
  TFileStream fs(path, fmOpenRead);
  EXPECT_EQ(fs.Size(), 5);
  EXPECT_EQ(fs.Seek(1, soBeginning), 1);
  char buf[8] = {};
  EXPECT_EQ(fs.Read(buf, 8), 4);
  EXPECT_STREQ(buf, "ello");
  EXPECT_EQ(fs.Write("x", 1), 0);  // read-only
}

TEST(FileStream, MissingFileRaisesWithPathAndReason) {
  const std::string path = "/nonexistent-dir-zx/none.bmp";
  try {
    TFileStream fs(path, fmOpenRead);
    FAIL() << "no exception";
  } catch (const EFOpenError& e) {
    // The exception carries both the path as given and a non-empty reason text from the failed
    // open.
    EXPECT_EQ(e.Path(), path);
    EXPECT_FALSE(e.Reason().empty());
  }
  EXPECT_THROW(TFileStream(path, fmCreate), EFCreateError);
  EXPECT_THROW(TFileStream("/tmp", fmOpenRead), EFOpenError);  // a directory is no file
}

TEST(Stream, CopyFromCopiesExactly) {
  TMemoryStream a, b;
  std::string s(300000, 'q');
  // A single X inside a long run of q makes a dropped or shifted chunk fail the memcmp.
  s[123456] = 'X';
  a.WriteBuffer(s.data(), static_cast<int64_t>(s.size()));
  // The source's position is at its end after the write, yet all 300000 bytes are copied, so a
  // count of 0 copies the whole stream from its start.
  EXPECT_EQ(b.CopyFrom(a, 0), static_cast<int64_t>(s.size()));
  ASSERT_EQ(b.Size(), a.Size());
  EXPECT_EQ(std::memcmp(a.Memory(), b.Memory(), s.size()), 0);
}

TEST(ReplaceFileStream, TheFileAppearsOnlyOnCommit) {
  const std::string dir = MakeTempDir("replace");
  const std::string path = dir + "/a.bin";
  auto read_all = [](const std::string& p) {
    TMemoryStream m;
    m.LoadFromFile(p);
    return std::string(reinterpret_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
  };
  {
    TReplaceFileStream fs(path);
    fs.WriteBuffer("new", 3);
    EXPECT_NE(::access(path.c_str(), F_OK), 0);  // not yet under its name
  }
  EXPECT_NE(::access(path.c_str(), F_OK), 0);  // dropped without Commit
  {
    TFileStream old(path, fmCreate);
    old.WriteBuffer("old", 3);
  }
  // link.bin is a symbolic link to the existing a.bin that holds "old".
  ASSERT_EQ(::symlink(path.c_str(), (dir + "/link.bin").c_str()), 0);
  {
    TReplaceFileStream fs(dir + "/link.bin");
    fs.WriteBuffer("newer", 5);
    // Before Commit the real file still reads "old", because the new bytes are written somewhere
    // else until then.
    EXPECT_EQ(read_all(path), "old");
    fs.Commit();
  }
  // The link still points at the file, which now holds the new bytes; no temporary is left.
  struct stat st {};
  ASSERT_EQ(::lstat((dir + "/link.bin").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(read_all(path), "newer");
  int entries = 0;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) entries += e->d_name[0] != '.';
    ::closedir(d);
  }
  // Only a.bin and link.bin remain. Names starting with '.' are skipped, which includes . and ..,
  // so any leftover temporary file without a leading dot would raise the count.
  EXPECT_EQ(entries, 2);
  // A device is written in place; a missing folder raises with the name asked for.
  {
    TReplaceFileStream null("/dev/null");
    // Writing to the device reports the full byte count at once.
    EXPECT_EQ(null.Write("x", 1), 1);
    null.Commit();
  }
  try {
    TReplaceFileStream fs("/nonexistent-dir-zx/a.bin");
    FAIL() << "no exception";
  } catch (const EFCreateError& e) {
    // The error reports the path as it was asked for, even though the failure happens in its
    // missing folder.
    EXPECT_EQ(e.Path(), "/nonexistent-dir-zx/a.bin");
  }
}
