// TIEVirtualDIBList: blocks, the free list, growth, the mapping limit and check-out.
#include <gtest/gtest.h>

#include "image/ie_bitmap.h"
#include "image/ie_virtual_dib_list.h"
#include "platform/bitmap.h"
#include "platform/system_info.h"

namespace {

// 24-bit rows are padded to 4 bytes, 48 bytes come before the pixels, and blocks round up to 64K.
// 100 x 100 needs 30,048 bytes, one block; 300 x 300 needs 900 * 300 + 48 = 270,048, five blocks
// (327,680); 1000 x 1000 at 1 bit needs about 128,000, two blocks. A zero width and 8 bits both
// give 0.
TEST(VirtualDIBList, BlockSizes) {
  const struct {
    int w, h, bits;
    uint64_t block;
  } cases[] = {{100, 100, 24, 65536}, {50, 50, 24, 65536}, {300, 300, 24, 327680}, {1000, 1000, 1, 131072},
               {0, 10, 24, 0},        {10, 10, 8, 0}};
  for (const auto& c : cases) EXPECT_EQ(TIEVirtualDIBList::BlockSizeFor(c.w, c.h, c.bits), c.block) << c.w;
}

TEST(VirtualDIBList, ThumbnailsReuseTheFirstFreeBlockLargeEnough) {
  TIEVirtualDIBList list;
  ASSERT_TRUE(list.HasFile());
  TIEVirtualImage* a = list.AddImage(100, 100, 24);
  TIEVirtualImage* b = list.AddImage(100, 100, 24);
  TIEVirtualImage* c = list.AddImage(100, 100, 24);
  ASSERT_TRUE(a && b && c);
  for (TIEVirtualImage* i : {a, b, c}) {
    EXPECT_EQ(i->BlockSize, 65536u);
    EXPECT_EQ(i->DataSize, 30048u);
  }
  // Blocks are laid end to end from offset 0 in the order they were added.
  EXPECT_EQ(a->Offset, 0u);
  EXPECT_EQ(b->Offset, 65536u);
  EXPECT_EQ(c->Offset, 131072u);
  EXPECT_EQ(list.UsedEnd(), 196608u);
  list.DeleteImage(b);
  EXPECT_EQ(list.FreeBlockCount(), 1u);
  // A 50 x 50 image needs far less than 64K, so it takes b's freed block instead of moving
  // UsedEnd.
  TIEVirtualImage* d = list.AddImage(50, 50, 24);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Offset, 65536u);
  EXPECT_EQ(list.FreeBlockCount(), 0u);
  EXPECT_EQ(list.UsedEnd(), 196608u);
  // Width and depth are read from the stored image, here the new 50 x 50 one.
  EXPECT_EQ(list.ImageWidth(d), 50);
  EXPECT_EQ(list.ImageBitCount(d), 24);
}

TEST(VirtualDIBList, TheFileGrowsByTheStep) {
  TIEVirtualDIBList list;
  // A new list starts with a 64K file.
  EXPECT_EQ(list.FileSize(), 65536u);
  list.AddImage(10, 10, 24);  // fits the first 64K
  EXPECT_EQ(list.FileSize(), 65536u);
  list.AddImage(10, 10, 24);  // grows by the step of 64K
  EXPECT_EQ(list.FileSize(), 131072u);
  // A block larger than the step: the step becomes the last appended size plus the block.
  TIEVirtualImage* big = list.AddImage(300, 300, 24);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->Offset, 131072u);
  EXPECT_EQ(list.FileSize(), 131072u + 65536u + 327680u);
  EXPECT_EQ(list.ImageHeight(big), 300);
}

TEST(VirtualDIBList, TheEleventhMappingDropsTheOldest) {
  TIEVirtualDIBList list;
  ASSERT_EQ(list.MaxMapped(), 10);
  // Room for all of them first: growing the file would unmap every image.
  list.ReserveFrames(40, 20, 11, 24);
  std::vector<TIEVirtualImage*> images;
  for (int i = 0; i < 10; ++i) images.push_back(list.AddImage(20 + i, 20, 24));
  EXPECT_EQ(list.MappedCount(), 10);
  EXPECT_TRUE(list.IsMapped(images[0]));
  // The eleventh mapping evicts images[0], the oldest.
  images.push_back(list.AddImage(40, 20, 24));
  EXPECT_EQ(list.MappedCount(), 10);
  EXPECT_FALSE(list.IsMapped(images[0]));
  EXPECT_TRUE(list.IsMapped(images[1]));
  EXPECT_TRUE(list.IsMapped(images[10]));
  // Using a mapped image makes it the newest: the next mapping drops images[2], not [1].
  EXPECT_EQ(list.ImageWidth(images[1]), 21);
  EXPECT_EQ(list.ImageWidth(images[0]), 20);
  EXPECT_TRUE(list.IsMapped(images[0]));
  EXPECT_TRUE(list.IsMapped(images[1]));
  EXPECT_FALSE(list.IsMapped(images[2]));
}

TEST(VirtualDIBList, RowsAreStoredBottomUpAfterTheInfoBlock) {
  TIEBitmap bmp;
  bmp.Allocate(5, 3, ibf24RGB);
  // The rows hold 10, 20 and 30 from top to bottom.
  for (int y = 0; y < 3; ++y) std::fill_n(bmp.ScanLine(y), 15, uint8_t(10 * (y + 1)));
  TIEVirtualDIBList list;
  TIEVirtualImage* img = list.AddFromBitmap(bmp);
  ASSERT_NE(img, nullptr);
  const uint8_t* info = list.ImageInfo(img);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info[0], 40);
  // Width 5 at byte 4 and height 3 at byte 8 of the info block.
  EXPECT_EQ(info[4], 5);
  EXPECT_EQ(info[8], 3);
  EXPECT_EQ(info[12], 1);
  EXPECT_EQ(info[14], 24);
  EXPECT_EQ(info[44], 255);  // second colour: white
  const uint8_t* bits = list.ImageBits(img);
  EXPECT_EQ(bits, info + 48);
  EXPECT_EQ(bits[0], 30);   // the bottom row first
  // 5 pixels * 3 = 15 bytes, padded to 16, so the third stored row starts at 32, and it holds the
  // top row.
  EXPECT_EQ(bits[2 * 16], 10);  // rows of 16 bytes
  TIEBitmap grey;
  grey.Allocate(4, 4, ibf8Gray);
  // An 8-bit grey bitmap is refused.
  EXPECT_EQ(list.AddFromBitmap(grey), nullptr);
}

TEST(VirtualDIBList, CheckOutCountsReferencesAndWritesBack) {
  TIEVirtualDIBList list;
  TIEVirtualImage* img = list.AddImage(8, 4, 1);
  TBitmap* b1 = list.CheckOutBitmap(img);
  ASSERT_NE(b1, nullptr);
  EXPECT_EQ(b1->PixelFormat(), pf1bit);
  // A second check-out returns the same bitmap, and the image stays checked out until both
  // check-outs are checked in.
  EXPECT_EQ(list.CheckOutBitmap(img), b1);
  EXPECT_TRUE(img->CheckedOut);
  b1->ScanLine(0)[0] = 0xF0;
  list.CheckInBitmap(b1, false);
  EXPECT_TRUE(img->CheckedOut);
  // While checked out, the pixel pointer comes from the bitmap and not from the store.
  EXPECT_EQ(list.ImageBits(img), b1->Bits());  // answered from the checked-out bitmap
  list.CheckInBitmap(b1, true);
  EXPECT_FALSE(img->CheckedOut);
  // 8 pixels at 1 bit fit one byte, padded to 4; of the four rows the top one is stored last, at
  // 12.
  EXPECT_EQ(list.ImageBits(img)[3 * 4], 0xF0);  // top row stored last (rows of 4 bytes)
  // Writing back a bitmap of another size and depth moves the image to a new block.
  TBitmap* b2 = list.CheckOutBitmap(img);
  b2->SetPixelFormat(pf24bit);
  b2->SetSize(300, 300);
  // 300 x 300 at 24 bits needs 327,680 bytes, more than its 64K block, so the image moves and the
  // old block goes on the free list.
  list.CheckInBitmap(b2, true);
  EXPECT_EQ(list.ImageWidth(img), 300);
  EXPECT_EQ(list.ImageBitCount(img), 24);
  EXPECT_EQ(img->BlockSize, 327680u);
  EXPECT_EQ(list.FreeBlockCount(), 1u);
}

TEST(VirtualDIBList, CopyFromTBitmapReplacesThePixels) {
  TIEVirtualDIBList list;
  TIEVirtualImage* img = list.AddImage(3, 2, 24);
  TBitmap bmp;
  bmp.SetPixelFormat(pf24bit);
  bmp.SetSize(3, 2);
  std::fill_n(bmp.ScanLine(0), 9, uint8_t(77));
  std::fill_n(bmp.ScanLine(1), 9, uint8_t(88));
  list.CopyFromTBitmap(img, bmp);
  // The bottom row (88) comes first; the 9-byte rows are padded to 12, so the top row (77) starts
  // at 12.
  EXPECT_EQ(list.ImageBits(img)[0], 88);
  EXPECT_EQ(list.ImageBits(img)[12], 77);
  // Same size and depth, so the image is rewritten in its own block.
  EXPECT_EQ(img->Offset, 0u);
}

TEST(VirtualDIBList, DeletingTheLastImageShrinksTheFile) {
  TIEVirtualDIBList list;
  TIEVirtualImage* a = list.AddImage(10, 10, 24);
  TIEVirtualImage* b = list.AddImage(300, 300, 24);
  list.DeleteImage(a);
  list.DeleteImage(b);
  EXPECT_EQ(list.ImageCount(), 0);
  EXPECT_EQ(list.UsedEnd(), 0u);
  EXPECT_EQ(list.FreeBlockCount(), 0u);
  // Once empty, the list keeps no free blocks and the file is cut back to the growth step of
  // 65,536 + 327,680 that b set.
  EXPECT_EQ(list.FileSize(), 65536u + 327680u);  // the growth step
}

TEST(VirtualDIBList, ReserveFramesGrowsTheFileAndEmptiesTheFreeList) {
  TIEVirtualDIBList list;
  TIEVirtualImage* a = list.AddImage(10, 10, 24);
  list.AddImage(10, 10, 24);
  list.DeleteImage(a);
  ASSERT_EQ(list.FreeBlockCount(), 1u);
  const uint64_t before = list.FileSize();
  list.ReserveFrames(300, 300, 3, 24);
  // Three 300 x 300 frames of 327,680 bytes each are added to the file.
  EXPECT_EQ(list.FileSize(), before + 3 * 327680u);
  EXPECT_EQ(list.FreeBlockCount(), 0u);
  // Growing the file unmaps every image.
  EXPECT_EQ(list.MappedCount(), 0);
  list.Clear();
  EXPECT_FALSE(list.HasFile());
  list.ReserveFrames(10, 10, 2, 24);  // creates the file
  EXPECT_TRUE(list.HasFile());
  // A fresh 64K file plus two 64K frames.
  EXPECT_EQ(list.FileSize(), 65536u + 2 * 65536u);
}

TEST(VirtualDIBList, WithoutAFileRecordsAnswerNothing) {
  const std::string saved = LibraryTempPath();
  SetLibraryTempPath("/proc/zx-no-such-dir/store");
  TIEVirtualDIBList list;
  TIEVirtualImage* img = list.AddImage(10, 10, 24);
  SetLibraryTempPath(saved);
  EXPECT_FALSE(list.HasFile());
  // The image record is created even without a file.
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(list.ImageWidth(img), 0);
  EXPECT_EQ(list.ImageBits(img), nullptr);
  EXPECT_EQ(list.ImageInfo(img), nullptr);
  EXPECT_EQ(list.CheckOutBitmap(img), nullptr);
  // A negative width is still refused.
  EXPECT_EQ(list.AddImage(-1, 10, 24), nullptr);
  list.DeleteImage(img);
  EXPECT_EQ(list.ImageCount(), 0);
}

}  // namespace
