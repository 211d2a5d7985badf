/*
 * Implements the device-independent half of a TWAIN data source. Entry dispatches each triplet to
 * capabilities, the user interface, pending transfers, image info, and native or memory transfers;
 * subclasses supply Enable, Disable, NextPage, DiscardPages and layout. A subclass hands over a
 * page with Announce, which makes it current and posts MSG_XFERREADY to the application's window.
 * Each posted event carries the enabling number, so Event can discard messages left over from an
 * earlier enabling. lock_ guards current_, parent_ and enabling_, since announcements can arrive
 * from other threads. Transfers wait on the page's rows, so an application can begin transferring
 * while the device is still delivering.
 */
#include "twain/source/data_source.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

#include "platform/message_pump.h"
#include "twain/protocol/twain_memory.h"
#include "twain/source/packed_dib.h"

namespace {

// Numbers every enabling in the process. The start is taken from this library's own address,
// so two source libraries do not count through the same numbers.
intptr_t NextEnabling() {
  static std::atomic<intptr_t> next{static_cast<intptr_t>((reinterpret_cast<uintptr_t>(&next) >> 4) & 0x3fffffffffff)};
  // The same mask bounds every returned number, and the +1 keeps it above zero.
  return (next++ & 0x3fffffffffff) + 1;
}

}  // namespace

TDataSource::TDataSource(const TW_IDENTITY& identity) : identity_(identity) {
  TCapValue count;
  count.ItemType = TWTY_INT16;
  // A count of -1 means the application accepts any number of pages.
  count.Current = count.Default = -1;
  caps_.Put(CAP_XFERCOUNT, count);
  TCapValue caption;
  caption.ItemType = TWTY_STR255;
  // The application cannot set the caption; it is filled from each page's caption when a transfer
  // ends.
  caption.ReadOnly = true;
  caps_.Put(CAP_CAPTION, caption);
}

TW_UINT16 TDataSource::Fail(TW_UINT16 condition) {
  condition_ = condition;
  return TWRC_FAILURE;
}

// Chocolate applies when the flavor capability is missing.
bool TDataSource::Vanilla() const { return caps_.CurrentOr(ICAP_PIXELFLAVOR, TWPF_CHOCOLATE) == TWPF_VANILLA; }

std::shared_ptr<TPageBuffer> TDataSource::Current() {
  std::lock_guard<std::mutex> guard(lock_);
  return current_;
}

void TDataSource::Announce(std::shared_ptr<TPageBuffer> page) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    current_ = std::move(page);
    // A new page restarts memory transfer at row 0 and reopens transfers.
    memoryRow_ = 0;
    transferEnded_ = false;
  }
  PostEvent(MSG_XFERREADY);
}

void TDataSource::PostEvent(TW_UINT16 message) {
  void* parent;
  intptr_t enabling;
  {
    std::lock_guard<std::mutex> guard(lock_);
    parent = parent_;
    enabling = enabling_;
  }
  auto* window = static_cast<TWindowHandle>(parent);
  // Posts only to a window carrying the expected magic and a post function. WParam identifies this
  // source, and LParam packs the enabling number above the 16-bit message, so enabling 5 with
  // message m gives 5 * 65536 + m.
  if (window != nullptr && window->Magic == kWindowMagic && window->Post != nullptr)
    window->Post(window, ZX_TWAIN_SOURCE_EVENT, reinterpret_cast<uintptr_t>(this), enabling << 16 | message);
}

void TDataSource::BatchEnded() {
  // With no UI nothing else ends the session, so the source asks to be closed when the batch runs
  // out.
  if (!showUI_) PostEvent(MSG_CLOSEDSREQ);
}

// The base accepts every triplet; a subclass refuses one by returning TWRC_FAILURE.
TW_UINT16 TDataSource::Screen(TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF) { return TWRC_SUCCESS; }

TW_UINT16 TDataSource::Layout(TW_UINT16 msg, TW_IMAGELAYOUT& layout) {
  if (msg == MSG_SET) {
    // The base only stores the frame and reports it back.
    frame_ = layout.Frame;
    return TWRC_SUCCESS;
  }
  layout = TW_IMAGELAYOUT{};
  layout.Frame = frame_;
  layout.DocumentNumber = layout.PageNumber = layout.FrameNumber = 1;
  return TWRC_SUCCESS;
}

TW_UINT16 TDataSource::Entry(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  if (dg == DG_CONTROL && dat == DAT_STATUS) {
    // Reading the status returns the last condition and resets it to success.
    if (data == nullptr) return Fail(TWCC_BADVALUE);
    *static_cast<TW_STATUS*>(data) = TW_STATUS{condition_, 0};
    condition_ = TWCC_SUCCESS;
    return TWRC_SUCCESS;
  }
  // Every other triplet needs a data pointer.
  if (data == nullptr) return Fail(TWCC_BADVALUE);
  if (Screen(dg, dat, msg, data) == TWRC_FAILURE) return TWRC_FAILURE;
  if (dg == DG_CONTROL) {
    switch (dat) {
      case DAT_CAPABILITY:
        return caps_.Handle(msg, static_cast<TW_CAPABILITY*>(data), condition_);
      case DAT_EVENT:
        if (msg == MSG_PROCESSEVENT) return Event(static_cast<TW_EVENT*>(data));
        break;
      case DAT_USERINTERFACE:
        if (msg == MSG_ENABLEDS) {
          auto* ui = static_cast<TW_USERINTERFACE*>(data);
          {
            std::lock_guard<std::mutex> guard(lock_);
            parent_ = ui->hParent;
            current_.reset();
            // Each enabling gets a new number, so later events can be matched to it.
            enabling_ = NextEnabling();
          }
          showUI_ = ui->ShowUI != 0;
          transferred_ = 0;
          const TW_UINT16 rc = Enable(showUI_);
          // Any result other than failure counts as enabled.
          enabled_ = rc != TWRC_FAILURE;
          return rc;
        }
        if (msg == MSG_DISABLEDS) {
          Disable();
          std::lock_guard<std::mutex> guard(lock_);
          current_.reset();
          enabled_ = false;
          return TWRC_SUCCESS;
        }
        break;
      case DAT_PENDINGXFERS:
        return PendingTransfers(msg, static_cast<TW_PENDINGXFERS*>(data));
      case DAT_SETUPMEMXFER:
        if (msg == MSG_GET) {
          auto* setup = static_cast<TW_SETUPMEMXFER*>(data);
          const TW_UINT32 preferred = PreferredBuffer();
          setup->Preferred = preferred;
          setup->MinBufSize = 64;
          // The maximum is the preferred size but at least 1 MiB; a 512 KiB preference gives 1
          // MiB.
          setup->MaxBufSize = std::max<TW_UINT32>(preferred, 1024 * 1024);
          return TWRC_SUCCESS;
        }
        break;
      default:
        break;
    }
    return Fail(TWCC_BADPROTOCOL);
  }
  if (dg == DG_IMAGE) {
    switch (dat) {
      case DAT_IMAGEINFO:
        if (msg == MSG_GET) return ImageInfo(static_cast<TW_IMAGEINFO*>(data));
        break;
      case DAT_IMAGENATIVEXFER:
        if (msg == MSG_GET) return NativeTransfer(static_cast<TW_HANDLE*>(data));
        break;
      case DAT_IMAGEMEMXFER:
        if (msg == MSG_GET) return MemoryTransfer(static_cast<TW_IMAGEMEMXFER*>(data));
        break;
      case DAT_IMAGELAYOUT:
        if (msg == MSG_GET || msg == MSG_GETDEFAULT || msg == MSG_SET)
          return Layout(msg, *static_cast<TW_IMAGELAYOUT*>(data));
        break;
      default:
        break;
    }
  }
  return Fail(TWCC_BADPROTOCOL);
}

TW_UINT16 TDataSource::Event(TW_EVENT* event) {
  const auto* msg = static_cast<const TMsg*>(event->pEvent);
  // Only this source's own message, carrying this object's address, is consumed.
  if (msg != nullptr && msg->Message == ZX_TWAIN_SOURCE_EVENT && msg->WParam == reinterpret_cast<uintptr_t>(this)) {
    std::lock_guard<std::mutex> guard(lock_);
    // An event left over from an earlier enabling is the source's, but says nothing now.
    event->TWMessage = (msg->LParam >> 16) == enabling_ ? static_cast<TW_UINT16>(msg->LParam & 0xffff) : MSG_NULL;
    return TWRC_DSEVENT;
  }
  event->TWMessage = MSG_NULL;
  return TWRC_NOTDSEVENT;
}

TW_UINT16 TDataSource::ImageInfo(TW_IMAGEINFO* info) {
  std::shared_ptr<TPageBuffer> page = Current();
  if (!page) return Fail(TWCC_SEQERROR);
  const TPageFormat& f = page->Format();
  *info = TW_IMAGEINFO{};
  info->XResolution = DoubleToFix32(f.XResolution);
  info->YResolution = DoubleToFix32(f.YResolution);
  info->ImageWidth = f.Width;
  info->ImageLength = page->KnownHeight();
  info->SamplesPerPixel = static_cast<TW_INT16>(f.SamplesPerPixel);
  for (int i = 0; i < f.SamplesPerPixel && i < 8; ++i) info->BitsPerSample[i] = static_cast<TW_INT16>(f.BitsPerSample);
  // 16-bit RGB reports its channel bits as 5-5-5, or as 5-6-5 when Bitfields565 is set.
  if (f.BitsPerPixel == 16 && f.PixelType == TWPT_RGB) {
    info->BitsPerSample[1] = f.Bitfields565 ? 6 : 5;
    info->BitsPerSample[0] = info->BitsPerSample[2] = 5;
  }
  info->BitsPerPixel = static_cast<TW_INT16>(f.BitsPerPixel);
  info->Planar = 0;
  info->PixelType = static_cast<TW_INT16>(f.PixelType);
  info->Compression = TWCP_NONE;
  return TWRC_SUCCESS;
}

TW_UINT16 TDataSource::NativeTransfer(TW_HANDLE* dib) {
  std::shared_ptr<TPageBuffer> page = Current();
  if (!page) return Fail(TWCC_SEQERROR);
  // A native transfer needs the whole page, so it waits for every row, until the page completes or
  // fails.
  page->WaitRows(std::numeric_limits<size_t>::max());
  if (const TW_UINT16 failed = page->FailedWith(); failed != TWRC_SUCCESS) {
    condition_ = TWCC_OPERATIONERROR;
    return failed;
  }
  *dib = BuildPackedDib(*page, Vanilla());
  if (*dib == nullptr) return Fail(TWCC_LOWMEMORY);
  TCapValue* caption = caps_.Find(CAP_CAPTION);
  if (caption != nullptr) caption->Text = page->Format().Caption;
  std::lock_guard<std::mutex> guard(lock_);
  transferEnded_ = true;
  return TWRC_XFERDONE;
}

TW_UINT16 TDataSource::MemoryTransfer(TW_IMAGEMEMXFER* xfer) {
  std::shared_ptr<TPageBuffer> page = Current();
  if (!page) return Fail(TWCC_SEQERROR);
  if (transferEnded_) return Fail(TWCC_SEQERROR);
  const TPageFormat& f = page->Format();
  // Rows are padded to a multiple of 4 bytes: a 10-pixel, 8-bit gray row of 10 bytes becomes 12.
  const size_t rowBytes = (f.RowBytes() + 3) & ~size_t(3);
  uint8_t* buffer = static_cast<uint8_t*>(xfer->Memory.TheMem);
  // The memory is treated as a handle only when it is flagged as one and has a nonzero size, and
  // the usable length is then capped at that size.
  const bool handle = (xfer->Memory.Flags & TWMF_HANDLE) != 0 && TwainSize(xfer->Memory.TheMem) != 0;
  if (handle) buffer = static_cast<uint8_t*>(TwainLock(xfer->Memory.TheMem));
  size_t length = xfer->Memory.Length;
  if (handle) length = std::min(length, TwainSize(xfer->Memory.TheMem));
  auto release = [&] {
    if (handle) TwainUnlock(xfer->Memory.TheMem);
  };
  // The buffer must hold at least one padded row.
  if (buffer == nullptr || rowBytes == 0 || length < rowBytes) {
    release();
    return Fail(TWCC_BADVALUE);
  }
  const size_t fit = length / rowBytes;
  // Waits until a full buffer of rows exists or the page ends; a 64 KiB buffer of 12-byte rows
  // asks for 5461 more rows.
  const size_t available = page->WaitRows(memoryRow_ + fit);
  if (const TW_UINT16 failed = page->FailedWith(); failed != TWRC_SUCCESS) {
    release();
    condition_ = TWCC_OPERATIONERROR;
    return failed;
  }
  // Copies fewer rows than fit when the page ended short.
  const size_t rows = std::min(fit, available > memoryRow_ ? available - memoryRow_ : 0);
  page->CopyRows(memoryRow_, rows, buffer, rowBytes);
  // 1-bit rows are inverted in the application's buffer when the vanilla flavor is selected.
  if (f.BitsPerPixel == 1 && Vanilla())
    for (size_t i = 0; i < rows * rowBytes; ++i) buffer[i] = static_cast<uint8_t>(~buffer[i]);
  release();
  xfer->Compression = TWCP_NONE;
  xfer->BytesPerRow = static_cast<TW_UINT32>(rowBytes);
  xfer->Columns = static_cast<TW_UINT32>(f.Width);
  xfer->Rows = static_cast<TW_UINT32>(rows);
  xfer->XOffset = 0;
  xfer->YOffset = static_cast<TW_UINT32>(memoryRow_);
  xfer->BytesWritten = static_cast<TW_UINT32>(rows * rowBytes);
  memoryRow_ += rows;
  const int32_t height = page->KnownHeight();
  // The transfer is done only when the page is complete, its height is known and every row has
  // been delivered; until then each call returns TWRC_SUCCESS.
  if (page->Complete() && height >= 0 && memoryRow_ >= static_cast<size_t>(height)) {
    if (TCapValue* caption = caps_.Find(CAP_CAPTION)) caption->Text = f.Caption;
    std::lock_guard<std::mutex> guard(lock_);
    transferEnded_ = true;
    return TWRC_XFERDONE;
  }
  return TWRC_SUCCESS;
}

TW_UINT16 TDataSource::PendingTransfers(TW_UINT16 msg, TW_PENDINGXFERS* pending) {
  pending->Reserved = 0;
  if (msg == MSG_GET) {
    // Reports no pending transfers when there is no current page.
    pending->Count = Current() ? PendingCount() : 0;
    return TWRC_SUCCESS;
  }
  if (msg == MSG_RESET) {
    // A reset discards the rest of the batch and clears the current page.
    DiscardPages();
    std::lock_guard<std::mutex> guard(lock_);
    current_.reset();
    pending->Count = 0;
    return TWRC_SUCCESS;
  }
  if (msg != MSG_ENDXFER) return Fail(TWCC_BADPROTOCOL);
  ++transferred_;
  const int limit = static_cast<int>(caps_.CurrentOr(CAP_XFERCOUNT, -1));
  // A positive transfer count caps the batch: with a count of 2, the second ENDXFER leaves
  // transferred_ at 2, so no further page is fetched.
  std::shared_ptr<TPageBuffer> next = (limit > 0 && transferred_ >= limit) ? nullptr : NextPage();
  // When no page follows, the subclass discards what remains of the batch.
  if (!next) DiscardPages();
  {
    std::lock_guard<std::mutex> guard(lock_);
    current_ = next;
    memoryRow_ = 0;
    transferEnded_ = false;
  }
  pending->Count = next ? PendingCount() : 0;
  // Runs after the count is set, so a source without a UI asks to be closed once the batch ends.
  if (!next) BatchEnded();
  return TWRC_SUCCESS;
}
