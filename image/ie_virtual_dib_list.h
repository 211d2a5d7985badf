// TIEVirtualDIBList: many small device-independent bitmaps (thumbnails) in one growing
// temporary mapped file, with only MaxMapped of them mapped at a time.
#pragma once
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "image/ie_memory_mapped.h"

class TBitmap;
class TIEBaseBitmap;

// One image: a block of the file holding a 48-byte bitmap-info block and the rows bottom-up.
struct TIEVirtualImage {
  uint64_t Offset = 0;
  uint64_t DataSize = 0;   // RowLen * height + 48
  uint64_t BlockSize = 0;  // a multiple of 65536
  uint8_t* View = nullptr;
  bool CheckedOut = false;
  int Width = 0;
  int Height = 0;
};

class TIEVirtualDIBList {
 public:
  static constexpr int kInfoSize = 48;

  // Creates the file (65536 bytes); when that fails the list works without one: images get
  // records but no pixels.
  TIEVirtualDIBList();
  ~TIEVirtualDIBList();
  TIEVirtualDIBList(const TIEVirtualDIBList&) = delete;
  TIEVirtualDIBList& operator=(const TIEVirtualDIBList&) = delete;

  // Bit counts 1 and 24 with positive sizes; null otherwise.
  TIEVirtualImage* AddImage(int width, int height, int bitcount);
  // A 1-bit or 24-bit bitmap, rows stored bottom-up.
  TIEVirtualImage* AddFromBitmap(TIEBaseBitmap& bitmap);
  void DeleteImage(TIEVirtualImage* image);
  TBitmap* CheckOutBitmap(TIEVirtualImage* image);
  void CheckInBitmap(TBitmap* bitmap, bool writeBack);
  void CopyFromTBitmap(TIEVirtualImage* image, TBitmap& bitmap);

  // From the checked-out bitmap when the image is checked out (its bits are then top-down),
  // else from the mapped block; 0 or null when the block cannot be mapped.
  int ImageWidth(TIEVirtualImage* image);
  int ImageHeight(TIEVirtualImage* image);
  int ImageBitCount(TIEVirtualImage* image);
  uint8_t* ImageBits(TIEVirtualImage* image);
  uint8_t* ImageInfo(TIEVirtualImage* image);

  void Clear();
  void ReserveFrames(int width, int height, int count, int bitcount);

  int MaxMapped() const { return maxmapped_; }
  void SetMaxMapped(int n) { maxmapped_ = n < 1 ? 1 : n; }
  int MappedCount() const { return static_cast<int>(mapped_.size()); }
  bool IsMapped(const TIEVirtualImage* image) const { return image != nullptr && image->View != nullptr; }
  int ImageCount() const { return static_cast<int>(images_.size()); }
  uint64_t FileSize() const { return filesize_; }
  uint64_t UsedEnd() const { return usedend_; }
  size_t FreeBlockCount() const { return free_.size(); }
  bool HasFile() const { return mapping_.IsOpen(); }

  // Block size of an image: (RowLen * height + 65583) and not 65535; 0 for bad sizes.
  static uint64_t BlockSizeFor(int width, int height, int bitcount);

 private:
  struct TFreeBlock {
    uint64_t offset, size;
  };
  struct TCheckedOutBitmap {
    TIEVirtualImage* image;
    std::unique_ptr<TBitmap> bitmap;
    int refs;
  };
  bool EnsureFile();
  bool GrowFile(uint64_t newSize);
  void UnmapAllImages();
  // Maps the image (oldest images unmapped first beyond MaxMapped); null when it cannot be.
  uint8_t* Map(TIEVirtualImage* image);
  void Unmap(TIEVirtualImage* image);
  // Gives the record a fresh block for the size and writes the bitmap-info block.
  bool Place(TIEVirtualImage* image, int width, int height, int bitcount);
  void Release(TIEVirtualImage* image);
  void WriteRows(TIEVirtualImage* image, TBitmap& bitmap);
  TCheckedOutBitmap* FindCheckedOut(const TIEVirtualImage* image);

  TIEMemoryMapped mapping_;
  uint64_t filesize_ = 65536;
  uint64_t step_ = 65536;
  uint64_t usedend_ = 0;
  uint64_t lastappended_ = 0;
  std::vector<std::unique_ptr<TIEVirtualImage>> images_;
  std::vector<TFreeBlock> free_;
  std::list<TIEVirtualImage*> mapped_;  // oldest first
  int maxmapped_ = 10;
  std::vector<TCheckedOutBitmap> checkedout_;
  uint8_t info_[kInfoSize] = {};
};
