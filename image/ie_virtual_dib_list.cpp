/*
 * Keeps many small 1- or 24-bit images in one temporary mapped file that grows as needed. Each
 * image record owns a block, a multiple of 65536 bytes, holding a 48-byte bitmap-info header and
 * its rows bottom-up; released blocks go to a free list and are reused first fit before the file
 * is extended. Map keeps the number of open views within MaxMapped by unmapping the least recently
 * used, and any growth of the file drops every view. Checking out copies an image into a top-down
 * toolkit bitmap shared by reference count; while it is out, the queries answer from that bitmap.
 */
#include "image/ie_virtual_dib_list.h"

#include <algorithm>
#include <cstring>

#include "image/ie_bitmap.h"
#include "platform/bitmap.h"

namespace {

constexpr uint64_t kGranularity = 65536;

void Put32(uint8_t* p, uint32_t v) {
  // Little-endian, the byte order of the header's fields.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// Rows are padded to four bytes in 64-bit arithmetic: 100 pixels give 300 bytes at 24 bits and 16
// at 1 bit.
uint64_t RowLenOf(int width, int bitcount) { return ((uint64_t(width) * uint64_t(bitcount) + 31) / 32) * 4; }

// 40-byte header (planes 1, no compression) and the colours black and white.
void WriteInfo(uint8_t* p, int width, int height, int bitcount) {
  // Header size 40, width, positive height (rows bottom-up), planes 1 at byte 12, bit count at 14,
  // compression 0, image byte size at 20; bytes 40 to 47 are two four-byte colour entries, the
  // first left black and the second set to white, written for every depth.
  std::memset(p, 0, TIEVirtualDIBList::kInfoSize);
  Put32(p, 40);
  Put32(p + 4, static_cast<uint32_t>(width));
  Put32(p + 8, static_cast<uint32_t>(height));
  p[12] = 1;
  p[14] = static_cast<uint8_t>(bitcount);
  Put32(p + 20, static_cast<uint32_t>(RowLenOf(width, bitcount) * uint64_t(height)));
  p[44] = p[45] = p[46] = 255;
}

// Any format other than 1 or 24 bits gives 0, which WriteRows takes as a call to convert to 24
// bits.
int DepthOf(const TBitmap& bmp) {
  if (bmp.PixelFormat() == pf1bit) return 1;
  return bmp.PixelFormat() == pf24bit ? 24 : 0;
}

}  // namespace

TIEVirtualDIBList::TIEVirtualDIBList() { EnsureFile(); }

TIEVirtualDIBList::~TIEVirtualDIBList() { Clear(); }

uint64_t TIEVirtualDIBList::BlockSizeFor(int width, int height, int bitcount) {
  if (width <= 0 || height <= 0 || (bitcount != 1 && bitcount != 24)) return 0;
  // 65583 is 65535 + 48, so rows plus header round up to a multiple of 65536: 100 by 100 at 24
  // bits needs 30000 + 48 bytes and gets 65536.
  return (RowLenOf(width, bitcount) * uint64_t(height) + 65583) & ~uint64_t{65535};
}

bool TIEVirtualDIBList::EnsureFile() {
  if (mapping_.IsOpen()) return true;
  return mapping_.Create("", static_cast<uint32_t>(filesize_), static_cast<uint32_t>(filesize_ >> 32));
}

bool TIEVirtualDIBList::GrowFile(uint64_t newSize) {
  // Every view is dropped and each image's View cleared before the file changes size, so later Map
  // calls map afresh.
  UnmapAllImages();
  const bool ok = mapping_.IsOpen()
                      ? mapping_.Resize(static_cast<uint32_t>(newSize), static_cast<uint32_t>(newSize >> 32))
                      : mapping_.Create("", static_cast<uint32_t>(newSize), static_cast<uint32_t>(newSize >> 32));
  // filesize_ changes only on success, so a failed growth keeps the old size.
  if (ok) filesize_ = newSize;
  return ok;
}

void TIEVirtualDIBList::UnmapAllImages() {
  for (TIEVirtualImage* img : mapped_) img->View = nullptr;
  mapped_.clear();
  mapping_.UnmapAll();
}

uint8_t* TIEVirtualDIBList::Map(TIEVirtualImage* image) {
  if (image->BlockSize == 0 || !mapping_.IsOpen()) return nullptr;
  if (image->View != nullptr) {
    // An image already mapped moves to the back of mapped_, the most recently used end.
    mapped_.remove(image);
    mapped_.push_back(image);
    return image->View;
  }
  while (!mapped_.empty() && static_cast<int>(mapped_.size()) >= maxmapped_) Unmap(mapped_.front());
  image->View = mapping_.MapView(static_cast<uint32_t>(image->Offset >> 32), static_cast<uint32_t>(image->Offset),
                                 static_cast<size_t>(image->DataSize));
  if (image->View != nullptr) mapped_.push_back(image);
  return image->View;
}

void TIEVirtualDIBList::Unmap(TIEVirtualImage* image) {
  if (image->View == nullptr) return;
  mapping_.UnmapView(image->View);
  image->View = nullptr;
  mapped_.remove(image);
}

bool TIEVirtualDIBList::Place(TIEVirtualImage* image, int width, int height, int bitcount) {
  const uint64_t b = BlockSizeFor(width, height, bitcount);
  image->Width = width;
  image->Height = height;
  image->DataSize = RowLenOf(width, bitcount) * uint64_t(height) + kInfoSize;
  // BlockSize stays 0 until a block is found, so a failed placement leaves a record that Map
  // refuses.
  image->BlockSize = 0;
  // First fit: the first free block large enough is taken, however much larger it is.
  auto hole = std::find_if(free_.begin(), free_.end(), [&](const TFreeBlock& f) { return f.size >= b; });
  if (hole != free_.end()) {
    image->Offset = hole->offset;
    image->BlockSize = hole->size;  // the whole hole, so that none of it is lost
    free_.erase(hole);
  } else {
    // The growth step rises to the previous appended block plus this one whenever a block outgrows
    // it. From a 65536-byte file and step, two 65536 blocks fill it and then grow it to 131072; a
    // following 196608 block raises step_ to 262144 and grows the file to 393216.
    if (step_ < b) step_ = lastappended_ + b;
    lastappended_ = b;
    if (usedend_ + b > filesize_ && !GrowFile(filesize_ + step_)) return false;
    image->Offset = usedend_;
    image->BlockSize = b;
    usedend_ += b;
  }
  uint8_t* view = Map(image);
  if (view == nullptr) return false;
  // Mapping here to write the header also makes the image the most recently used.
  WriteInfo(view, width, height, bitcount);
  return true;
}

void TIEVirtualDIBList::Release(TIEVirtualImage* image) {
  Unmap(image);
  // Free blocks are kept as they are, without joining neighbours.
  if (image->BlockSize > 0) free_.push_back({image->Offset, image->BlockSize});
  image->BlockSize = 0;
}

TIEVirtualImage* TIEVirtualDIBList::AddImage(int width, int height, int bitcount) {
  const uint64_t b = BlockSizeFor(width, height, bitcount);
  // EnsureFile retries a file that could not be made earlier; the record is added even when Place
  // fails, so the caller may get an image without pixels.
  if (b == 0 || b > IEMaxImageBytes()) return nullptr;
  EnsureFile();
  images_.push_back(std::make_unique<TIEVirtualImage>());
  TIEVirtualImage* image = images_.back().get();
  Place(image, width, height, bitcount);
  return image;
}

TIEVirtualImage* TIEVirtualDIBList::AddFromBitmap(TIEBaseBitmap& bitmap) {
  const int bc = bitmap.BitCount();
  TIEVirtualImage* image = AddImage(bitmap.Width(), bitmap.Height(), bc);
  uint8_t* view = image != nullptr ? Map(image) : nullptr;
  if (view == nullptr) return image;
  const size_t rowLen = static_cast<size_t>(RowLenOf(bitmap.Width(), bc));
  const size_t copy = std::min<size_t>(rowLen, static_cast<size_t>(std::max(bitmap.RowLen(), 0)));
  // Image row y goes to stored row Height - 1 - y; the shorter of the two row lengths is copied,
  // and a negative RowLen copies nothing.
  for (int y = 0; y < bitmap.Height(); ++y)
    std::memcpy(view + kInfoSize + static_cast<size_t>(bitmap.Height() - 1 - y) * rowLen, bitmap.ScanLine(y), copy);
  return image;
}

TIEVirtualDIBList::TCheckedOutBitmap* TIEVirtualDIBList::FindCheckedOut(const TIEVirtualImage* image) {
  for (TCheckedOutBitmap& c : checkedout_)
    if (c.image == image) return &c;
  return nullptr;
}

void TIEVirtualDIBList::DeleteImage(TIEVirtualImage* image) {
  auto it = std::find_if(images_.begin(), images_.end(), [&](const auto& p) { return p.get() == image; });
  if (it == images_.end()) return;
  // Check-outs of the image go first, destroying their bitmaps, so pointers from CheckOutBitmap
  // end here; the erase below frees the record itself.
  checkedout_.erase(std::remove_if(checkedout_.begin(), checkedout_.end(),
                                   [&](const TCheckedOutBitmap& c) { return c.image == image; }),
                    checkedout_.end());
  Release(image);
  images_.erase(it);
  // With the last image gone, the free list and used end reset and the file is resized to step_,
  // which can shrink it.
  if (images_.empty()) {
    free_.clear();
    usedend_ = 0;
    if (mapping_.IsOpen()) GrowFile(step_);
  }
}

TBitmap* TIEVirtualDIBList::CheckOutBitmap(TIEVirtualImage* image) {
  if (image == nullptr) return nullptr;
  // A second check-out of the same image hands back the same bitmap with one more reference.
  if (TCheckedOutBitmap* c = FindCheckedOut(image)) {
    ++c->refs;
    return c->bitmap.get();
  }
  uint8_t* view = Map(image);
  if (view == nullptr) return nullptr;
  // Depth comes from byte 14 of the stored header; anything other than 1 becomes a 24-bit bitmap.
  const int bc = view[14];
  auto bmp = std::make_unique<TBitmap>();
  if (bc == 1) bmp->SetMonochrome(true);
  else bmp->SetPixelFormat(pf24bit);
  bmp->SetSize(image->Width, image->Height);
  const size_t rowLen = static_cast<size_t>(RowLenOf(image->Width, bc));
  // Rows are flipped back to top-down.
  for (int y = 0; y < image->Height; ++y)
    std::memcpy(bmp->ScanLine(y), view + kInfoSize + static_cast<size_t>(image->Height - 1 - y) * rowLen, rowLen);
  image->CheckedOut = true;
  checkedout_.push_back({image, std::move(bmp), 1});
  return checkedout_.back().bitmap.get();
}

void TIEVirtualDIBList::WriteRows(TIEVirtualImage* image, TBitmap& source) {
  TBitmap converted;
  TBitmap* bmp = &source;
  // Formats other than 1 and 24 bits are written from a 24-bit copy.
  if (DepthOf(source) == 0) {
    converted.Assign(source);
    converted.SetPixelFormat(pf24bit);
    bmp = &converted;
  }
  const int bc = DepthOf(*bmp);
  if (bmp->Empty()) return;
  uint8_t* view = Map(image);
  // A block that cannot be mapped, or whose size or depth no longer matches, is released and a new
  // one placed, so the image may move to another offset.
  if (view == nullptr || image->Width != bmp->Width() || image->Height != bmp->Height() || view[14] != bc) {
    Release(image);
    if (!Place(image, bmp->Width(), bmp->Height(), bc)) return;
    view = Map(image);
    if (view == nullptr) return;
  }
  const size_t rowLen = static_cast<size_t>(RowLenOf(image->Width, bc));
  for (int y = 0; y < image->Height; ++y)
    std::memcpy(view + kInfoSize + static_cast<size_t>(image->Height - 1 - y) * rowLen, bmp->ScanLine(y), rowLen);
}

void TIEVirtualDIBList::CheckInBitmap(TBitmap* bitmap, bool writeBack) {
  auto it = std::find_if(checkedout_.begin(), checkedout_.end(),
                         [&](const TCheckedOutBitmap& c) { return c.bitmap.get() == bitmap; });
  if (it == checkedout_.end()) return;
  // With writeBack the rows are stored on every check-in, even while other references remain; only
  // the last one ends the check-out.
  if (writeBack) WriteRows(it->image, *bitmap);
  if (--it->refs > 0) return;
  it->image->CheckedOut = false;
  checkedout_.erase(it);
}

void TIEVirtualDIBList::CopyFromTBitmap(TIEVirtualImage* image, TBitmap& bitmap) {
  if (image != nullptr) WriteRows(image, bitmap);
}

int TIEVirtualDIBList::ImageWidth(TIEVirtualImage* image) {
  // A checked-out image answers from its bitmap; otherwise reading the header maps the block,
  // making it most recently used and possibly unmapping another.
  if (TCheckedOutBitmap* c = FindCheckedOut(image)) return c->bitmap->Width();
  const uint8_t* info = image != nullptr ? Map(image) : nullptr;
  return info ? static_cast<int>(Get32(info + 4)) : 0;
}

int TIEVirtualDIBList::ImageHeight(TIEVirtualImage* image) {
  if (TCheckedOutBitmap* c = FindCheckedOut(image)) return c->bitmap->Height();
  const uint8_t* info = image != nullptr ? Map(image) : nullptr;
  return info ? static_cast<int>(Get32(info + 8)) : 0;
}

int TIEVirtualDIBList::ImageBitCount(TIEVirtualImage* image) {
  if (TCheckedOutBitmap* c = FindCheckedOut(image)) return DepthOf(*c->bitmap);
  const uint8_t* info = image != nullptr ? Map(image) : nullptr;
  return info ? info[14] : 0;
}

uint8_t* TIEVirtualDIBList::ImageBits(TIEVirtualImage* image) {
  // A checked-out image's bits come from its bitmap.
  if (TCheckedOutBitmap* c = FindCheckedOut(image)) return c->bitmap->Bits();
  uint8_t* info = image != nullptr ? Map(image) : nullptr;
  return info ? info + kInfoSize : nullptr;
}

uint8_t* TIEVirtualDIBList::ImageInfo(TIEVirtualImage* image) {
  if (TCheckedOutBitmap* c = FindCheckedOut(image)) {
    // info_ is one buffer shared by all images, so each call for a checked-out image overwrites
    // the last result.
    WriteInfo(info_, c->bitmap->Width(), c->bitmap->Height(), DepthOf(*c->bitmap));
    return info_;
  }
  return image != nullptr ? Map(image) : nullptr;
}

void TIEVirtualDIBList::Clear() {
  // Check-outs and views go before the records they point to; sizes return to their starting
  // values and the next AddImage creates the file again.
  checkedout_.clear();
  UnmapAllImages();
  images_.clear();
  free_.clear();
  mapping_.Close();
  usedend_ = 0;
  lastappended_ = 0;
  filesize_ = 65536;
  step_ = 65536;
}

void TIEVirtualDIBList::ReserveFrames(int width, int height, int count, int bitcount) {
  const uint64_t b = BlockSizeFor(width, height, bitcount);
  // The division keeps count * b from overflowing; a request that would pass IEMaxImageBytes is
  // ignored.
  if (b == 0 || count <= 0 || filesize_ >= IEMaxImageBytes() || uint64_t(count) > (IEMaxImageBytes() - filesize_) / b)
    return;
  const uint64_t before = filesize_;
  // The free list is emptied and the file grown by count blocks past its current size; appends
  // fill that room before the file grows again.
  free_.clear();
  if (!GrowFile(filesize_ + uint64_t(count) * b)) filesize_ = before;
}
