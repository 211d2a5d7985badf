/*
 * Tests how TIEBitmap holds its pixels: row lengths, refused allocations, memory, mapped-file and
 * toolkit storage, switching between them, alpha planes, hand-over and wrapping an outside
 * TBitmap. It also covers the bottom-up DIB bitmap and the memory-mapped file helper. MakeStorage
 * picks a storage kind, and for mapped files it lowers the threshold to one byte so that even tiny
 * images go to disk. Most tests loop over kStorages so each behaviour is checked on every kind.
 */
#include <gtest/gtest.h>

#include <climits>
#include <unistd.h>

#include <cstring>

#include "image/ie_bitmap.h"
#include "image/ie_dib_bitmap.h"
#include "image/ie_memory_mapped.h"
#include "platform/bitmap.h"
#include "platform/color.h"
#include "platform/system_info.h"
#include "tests/common/test_util.h"

namespace {

// Runs each storage kind; mapped files are forced by a threshold of 1 byte.
void MakeStorage(TIEBitmap& b, TIEBitmapStorage s) {
  b.SetStorage(s);
  if (s == ibsMappedFile) b.SetMappingThreshold(1);
}

const TIEBitmapStorage kStorages[] = {ibsMemory, ibsMappedFile, ibsTBitmap};

}  // namespace

TEST(IEBitmap, RowLengthsAndEmptyAllocations) {
  TIEBitmap a;
  a.Allocate(3, 1, ibf24RGB);
  // Rows are padded to a multiple of 4 bytes: 3 pixels * 3 bytes = 9 becomes 12, and 33 bits = 5
  // bytes becomes 8.
  EXPECT_EQ(a.RowLen(), 12);
  a.Allocate(33, 1, ibf1Bit);
  EXPECT_EQ(a.RowLen(), 8);
  // A zero width allocates nothing, yet the height and format still record the request.
  a.Allocate(0, 10, ibf24RGB);
  EXPECT_FALSE(a.HasStorage());
  EXPECT_EQ(a.Height(), 10);  // the request is kept in the fields
  EXPECT_EQ(a.PixelFormat(), ibf24RGB);
}

TEST(IEBitmap, AbsurdSizesAllocateNothingAndLeaveTheBitmapEmpty) {
  const struct {
    int w, h;
    TIEBitmapFormat f;
  } cases[] = {{INT_MAX, INT_MAX, ibf24RGB}, {INT_MAX, 1, ibf24RGB}, {1 << 30, 64, ibf16Gray}, {200000, 200000, ibf24RGB}};
  for (TIEBitmapStorage s : kStorages) {
    for (const auto& c : cases) {
      TIEBitmap b;
      MakeStorage(b, s);
      b.Allocate(c.w, c.h, c.f);
      EXPECT_FALSE(b.HasStorage()) << c.w << "x" << c.h;
      // Unlike the zero-width request, a refused size also resets width and height to 0.
      EXPECT_EQ(b.Width(), 0);
      EXPECT_EQ(b.Height(), 0);
      b.Fill(0);  // must be harmless
      // Fill and conversion on the empty bitmap must not crash.
      b.SetPixelFormat(ibf8Gray);
    }
  }
}

TEST(IEBitmap, AllocatedRowsAreZeroAndDistinctPerStorage) {
  for (TIEBitmapStorage s : kStorages) {
    TIEBitmap b;
    MakeStorage(b, s);
    b.Allocate(5, 3, ibf24RGB);
    ASSERT_TRUE(b.HasStorage());
    EXPECT_EQ(b.Storage(), s);
    for (int y = 0; y < 3; ++y) {
      uint8_t* row = b.ScanLine(y);
      // Fresh rows read as zero. 15 is 5 pixels * 3 bytes.
      for (int i = 0; i < 15; ++i) EXPECT_EQ(row[i], 0);
      std::memset(row, 10 + y, 15);
    }
    // Rows are checked only after all rows are written, so two rows sharing memory would show up
    // here.
    for (int y = 0; y < 3; ++y) EXPECT_EQ(b.ScanLine(y)[14], 10 + y) << int(s);
  }
}

TEST(IEBitmap, SmallImagesNeverTouchTheDisk) {
  TIEBitmap b;
  EXPECT_EQ(b.Storage(), ibsMappedFile);
  // The default storage is a mapped file, but its threshold is above 8 MiB. A 100 x 100 24-bit
  // image is about 30 KB, so it falls back to memory.
  EXPECT_GT(b.MappingThreshold(), 8u * 1024 * 1024);
  b.Allocate(100, 100, ibf24RGB);
  EXPECT_EQ(b.Storage(), ibsMemory);
}

TEST(IEBitmap, MappedRowsLiveInADovavodFileThatGoesAway) {
  const std::string dir = MakeTempDir("mapped");
  SetLibraryTempPath(dir + "/sub/deeper");  // created with its parents
  {
    TIEBitmap b;
    b.SetMappingThreshold(1);
    // A row is 70000 * 3 = 210000 bytes, so index 209999 is the last byte of row 0.
    b.Allocate(70000, 3, ibf24RGB);  // rows cross 64K boundaries at odd remainders
    ASSERT_EQ(b.Storage(), ibsMappedFile);
    EXPECT_EQ(CountFilesWithPrefix(dir + "/sub/deeper", "dovavod"), 1);
    uint8_t* r0 = b.ScanLine(0);
    r0[0] = 1;
    r0[209999] = 2;
    uint8_t* r2 = b.ScanLine(2);
    r2[5] = 3;
    EXPECT_EQ(b.ScanLine(0)[209999], 2);
    EXPECT_EQ(b.ScanLine(2)[5], 3);
    b.FreeImage();
    // Freeing the image deletes its backing file.
    EXPECT_EQ(CountFilesWithPrefix(dir + "/sub/deeper", "dovavod"), 0);
  }
  // The empty path restores the default temp location for later tests.
  SetLibraryTempPath("");
}

TEST(IEBitmap, FailedMappingFallsBackToMemory) {
  // Nothing can be created under /proc. Allocation must still succeed, in memory.
  SetLibraryTempPath("/proc/zx-cannot-create-here");
  TIEBitmap b;
  b.SetMappingThreshold(1);
  b.Allocate(10, 10, ibf8Gray);
  EXPECT_EQ(b.Storage(), ibsMemory);
  EXPECT_TRUE(b.HasStorage());
  SetLibraryTempPath("");
}

TEST(IEBitmap, FillSetsAndAllocateClearsAllMaximum) {
  TIEBitmap b;
  b.Allocate(4, 4, ibf8Gray);
  b.Fill(255);
  // AllMaximum tracks whether Fill used the format's largest value. Fill(254) and a fresh Allocate
  // both clear it.
  EXPECT_TRUE(b.AllMaximum());
  b.Fill(254);
  EXPECT_FALSE(b.AllMaximum());
  b.Fill(255);
  b.Allocate(4, 4, ibf8Gray);
  EXPECT_FALSE(b.AllMaximum());

  b.Allocate(3, 2, ibf24RGB);
  b.Fill(0x00332211);  // low byte red
  const TIERGB c = b.GetPixelRGB(2, 1);
  EXPECT_EQ(c.r, 0x11);
  EXPECT_EQ(c.g, 0x22);
  EXPECT_EQ(c.b, 0x33);
  // For 24-bit, white is the maximum.
  b.Fill(clWhite);
  EXPECT_TRUE(b.AllMaximum());
  b.Allocate(9, 1, ibf1Bit);
  b.Fill(1);
  // 9 one-bit pixels occupy 2 bytes. Byte 1 holds only one pixel yet reads 0xFF, so Fill also sets
  // the padding bits.
  EXPECT_EQ(b.ScanLine(0)[1], 0xFF);
  EXPECT_TRUE(b.AllMaximum());
  b.Allocate(2, 1, ibf16Gray);
  b.Fill(65535);
  EXPECT_TRUE(b.AllMaximum());
}

TEST(IEBitmap, SixteenBitGreyInToolkitStorageBecomesEightBit) {
  TIEBitmap b;
  b.SetStorage(ibsTBitmap);
  b.Allocate(10, 2, ibf16Gray);
  EXPECT_EQ(b.PixelFormat(), ibf8Gray);
  EXPECT_EQ(b.BitCount(), 8);
  // Ten 8-bit pixels are 10 bytes, padded to 12.
  EXPECT_EQ(b.RowLen(), 12);
}

TEST(IEBitmap, WidthChangeKeepsPaletteAndOverlap) {
  for (TIEBitmapStorage s : {ibsMemory, ibsMappedFile}) {
    TIEBitmap b;
    MakeStorage(b, s);
    b.Allocate(4, 3, ibf8Palette);
    b.Palette()[7] = TIERGB{1, 2, 3};
    b.ScanLine(2)[1] = 7;
    b.SetWidth(9);
    EXPECT_EQ(b.Width(), 9);
    EXPECT_EQ(b.Palette()[7], (TIERGB{1, 2, 3}));
    EXPECT_EQ(b.ScanLine(2)[1], 7);
    b.SetHeight(2);
    EXPECT_EQ(b.Height(), 2);
    // Column 8 was added by the widening, so it starts at 0. The row's original pixels are kept.
    EXPECT_EQ(b.ScanLine(1)[8], 0);
  }
}

TEST(IEBitmap, AlphaChannelStartsOpaqueAndFollowsResizeAndConversion) {
  TIEBitmap b;
  b.Allocate(4, 4, ibf8Gray);
  // The alpha plane is created on first access, fully opaque (255).
  TIEBitmap* a = b.AlphaChannel();
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->IsAlpha());
  EXPECT_EQ(a->AlphaChannel(), nullptr);  // an alpha bitmap has no alpha of its own
  EXPECT_EQ(a->ScanLine(3)[3], 255);
  a->ScanLine(0)[0] = 9;
  // Converting the pixel format keeps the existing alpha values.
  b.SetPixelFormat(ibf24RGB);
  ASSERT_TRUE(b.HasAlphaChannel());
  EXPECT_EQ(b.AlphaChannel()->ScanLine(0)[0], 9);
  b.SetWidth(6);
  // The alpha plane is resized together with the image and keeps its overlap.
  EXPECT_EQ(b.AlphaChannel()->Width(), 6);
  EXPECT_EQ(b.AlphaChannel()->ScanLine(0)[0], 9);
  b.RemoveAlphaChannel();
  EXPECT_FALSE(b.HasAlphaChannel());
}

TEST(IEBitmap, StorageSwitchKeepsPixels) {
  TIEBitmap b;
  b.SetStorage(ibsMemory);
  b.Allocate(7, 5, ibf24RGB);
  for (int y = 0; y < 5; ++y)
    for (int i = 0; i < 21; ++i) b.ScanLine(y)[i] = static_cast<uint8_t>(y * 21 + i);
  // The threshold is lowered first, so the switch to ibsMappedFile really maps instead of staying
  // in memory.
  b.SetMappingThreshold(1);
  for (TIEBitmapStorage s : {ibsMappedFile, ibsTBitmap, ibsMemory}) {
    b.SetStorage(s);
    ASSERT_EQ(b.Storage(), s);
    // Byte 20 is the last pixel byte of each row. Its value y * 21 + 20 must survive every switch.
    for (int y = 0; y < 5; ++y) EXPECT_EQ(b.ScanLine(y)[20], y * 21 + 20) << int(s);
  }
}

TEST(IEBitmap, HandOverMovesEverythingAndLeavesEmpty) {
  TIEBitmap a, b;
  a.Allocate(3, 3, ibf8Palette);
  a.Palette()[1] = TIERGB{5, 6, 7};
  a.AlphaChannel();
  // HandOver moves the pixels, palette and alpha to b and resets a to an empty bitmap with no
  // format.
  a.HandOver(b);
  EXPECT_EQ(a.PixelFormat(), ibfNone);
  EXPECT_EQ(a.Width(), 0);
  EXPECT_FALSE(a.HasStorage());
  EXPECT_EQ(b.Width(), 3);
  EXPECT_EQ(b.Palette()[1], (TIERGB{5, 6, 7}));
  EXPECT_TRUE(b.HasAlphaChannel());
}

TEST(IEBitmap, WrappedToolkitBitmapIsWrittenInPlaceAndReshaped) {
  TBitmap tb;
  tb.SetPixelFormat(pf24bit);
  tb.SetSize(4, 4);
  TIEBitmap b;
  b.WrapTBitmap(&tb);
  EXPECT_EQ(b.PixelFormat(), ibf24RGB);
  EXPECT_EQ(b.Storage(), ibsTBitmap);
  b.ScanLine(1)[0] = 77;
  // Wrapping shares the TBitmap's memory, so writes appear there directly.
  EXPECT_EQ(tb.ScanLine(1)[0], 77);
  // Allocate on a wrapped bitmap reshapes the outside TBitmap instead of making new storage.
  b.Allocate(8, 2, ibf1Bit);
  EXPECT_EQ(tb.Width(), 8);
  EXPECT_EQ(tb.PixelFormat(), pf1bit);
  b.SetPixelFormat(ibf24RGB);
  EXPECT_EQ(tb.PixelFormat(), pf24bit);  // the owner sees the conversion
  b.FreeImage();
  EXPECT_EQ(tb.Width(), 8);  // never freed here
}

TEST(IEBitmap, WrappingAnotherDepthDoesNotOverrunRows) {
  TBitmap tb;
  tb.SetPixelFormat(pf8bit);
  tb.SetSize(5, 5);
  TIEBitmap b;
  // The earlier 24-bit allocation is discarded. Row length and depth must come from the 8-bit
  // TBitmap, or row access would run past its rows.
  b.Allocate(1, 1, ibf24RGB);
  b.WrapTBitmap(&tb);
  EXPECT_EQ(b.RowLen(), tb.RowLen());
  EXPECT_EQ(b.BitCount(), tb.BitsPerPixel());
}

TEST(IEBitmap, TwoScanLinesOnMappedStorage) {
  TIEBitmap b;
  b.SetMappingThreshold(1);
  b.Allocate(300, 300, ibf24RGB);
  ASSERT_EQ(b.Storage(), ibsMappedFile);
  // On mapped storage each ScanLine call maps a new view. A pointer must not be kept across
  // another ScanLine call.
  uint8_t* first = b.ScanLine(10);
  first[0] = 42;
  uint8_t* second = b.ScanLine(250);
  // The first view is unmapped by the second call; its data lives on in the file.
  EXPECT_NE(first, second);
  // Fetching row 10 again is how to reach data written through an older view.
  EXPECT_EQ(b.ScanLine(10)[0], 42);
}

TEST(DibBitmap, OnlyOneAndTwentyFourBits) {
  TIEDibbitmap d;
  // TIEDibbitmap accepts only 1 and 24 bits. An 8-bit request leaves the format at ibfNone.
  d.Allocate(10, 2, ibf8Gray);
  EXPECT_EQ(d.PixelFormat(), ibfNone);
  d.Allocate(0, 2, ibf24RGB);
  EXPECT_EQ(d.Width(), 0);
  d.Allocate(10, 2, ibf24RGB);
  // 10 pixels * 3 bytes = 30, padded to 32.
  EXPECT_EQ(d.RowLen(), 32);
  d.ScanLine(0)[0] = 5;
  // Rows are stored bottom-up: with 2 rows, row 0 starts after row 1, at byte 32.
  EXPECT_EQ(d.Bits()[32], 5);  // bottom-up
  TIEBitmap b;
  b.CopyFromDIB(&d);
  // CopyFromDIB turns the image top-down, so row 0 holds the 5 again.
  EXPECT_EQ(b.PixelFormat(), ibf24RGB);
  EXPECT_EQ(b.ScanLine(0)[0], 5);
  TIEDibbitmap e;
  e.Assign(&d);
  EXPECT_EQ(e.ScanLine(0)[0], 5);
}

TEST(MemoryMapped, ViewsAtAlignedOffsets) {
  TIEMemoryMapped m;
  ASSERT_TRUE(m.Create("", 3 * 65536, 0));
  // The view covers 100 bytes at offset 65536.
  uint8_t* v = m.MapView(0, 65536, 100);
  ASSERT_NE(v, nullptr);
  v[99] = 8;
  m.UnmapAll();
  // Data written before UnmapAll is still in the file when the view is mapped again.
  EXPECT_EQ(m.MapView(0, 65536, 100)[99], 8);
  // The file is 3 * 65536 bytes, so a view starting at 3 * 65536 lies past its end.
  EXPECT_EQ(m.MapView(0, 3 * 65536, 1), nullptr);  // beyond the file
  EXPECT_TRUE(m.Resize(4 * 65536, 0));
  EXPECT_NE(m.MapView(0, 3 * 65536, 1), nullptr);
  const std::string name = m.FileName();
  m.Close();
  EXPECT_FALSE(m.IsOpen());
  // Close removes the file from disk.
  EXPECT_NE(::access(name.c_str(), F_OK), 0);
}
