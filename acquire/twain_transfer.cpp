// Acquiring: the message loop, image information, native and memory transfers, the end of a
// transfer and page sequences.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "acquire/twain_capability_io.h"
#include "acquire/twain_connection.h"
#include "acquire/twain_dib.h"
#include "acquire/twain_params.h"
#include "image/ie_bitmap.h"
#include "io/io_params.h"
#include "platform/rounding.h"
#include "twain/protocol/capability.h"
#include "twain/protocol/identity.h"
#include "twain/protocol/twain_memory.h"

namespace {

// One strip kept while the page length is still unknown: the record the source returned and a copy
// of its bytes. The copy is needed because the shared transfer buffer is overwritten by the next
// strip.
struct TStrip {
  TW_IMAGEMEMXFER Record;
  std::vector<uint8_t> Bytes;
};

// What image information says about the coming image.
struct TInfo {
  TW_IMAGEINFO Raw{};
  // True only when both width and length were positive. MemoryTransfer then allocates the page up
  // front and copies each strip straight in.
  bool SizeKnown = false;
};

// A null io is ignored. 1 to 8 bits per pixel become one sample of that depth, and 24 become three
// 8-bit samples. Any other depth leaves the sample fields as they were. Resolutions are converted
// from TWAIN's fixed-point form and rounded.
void FillParams(TIOParamsVals* io, const TW_IMAGEINFO& info) {
  if (io == nullptr) return;
  if (info.BitsPerPixel >= 1 && info.BitsPerPixel <= 8) {
    io->BitsPerSample = info.BitsPerPixel;
    io->SamplesPerPixel = 1;
  } else if (info.BitsPerPixel == 24) {
    io->BitsPerSample = 8;
    io->SamplesPerPixel = 3;
  }
  io->DpiX = IERoundEven(Fix32ToDouble(info.XResolution));
  io->DpiY = IERoundEven(Fix32ToDouble(info.YResolution));
  io->Width = info.ImageWidth;
  io->Height = info.ImageLength;
  io->FreeColorMap();
}

// Only 1-bit stays 1-bit. Every other depth, 8-bit gray included, is held as 24-bit RGB, which is
// why CopyStrip spreads each gray byte over three channels.
TIEBitmapFormat FormatFor(const TW_IMAGEINFO& info) { return info.BitsPerPixel == 1 ? ibf1Bit : ibf24RGB; }

void AllocateFor(TIEBitmap& bitmap, const TW_IMAGEINFO& info) {
  const TIEBitmapFormat format = FormatFor(info);
  if (bitmap.Width() != info.ImageWidth || bitmap.Height() != info.ImageLength || bitmap.PixelFormat() != format)
    bitmap.Allocate(info.ImageWidth, info.ImageLength, format);
}

// Copies one strip into bitmap, clipped to it and to the bytes the source said it wrote.
void CopyStrip(TIEBitmap& bitmap, const TW_IMAGEMEMXFER& s, const uint8_t* data, size_t length, int bitsPerPixel,
               TW_UINT32 yOrigin) {
  // Other depths are not copied, so the page keeps whatever it held.
  if (bitsPerPixel != 24 && bitsPerPixel != 8 && bitsPerPixel != 1) return;
  const int64_t width = bitmap.Width(), height = bitmap.Height();
  const int64_t x0 = s.XOffset;
  // Columns are clipped at the bitmap's right edge. With width 120, XOffset 50 and 100 columns,
  // only 70 are copied, and a 1-bit row then needs (70 + 7) / 8 = 9 bytes.
  const int64_t columns = std::min<int64_t>(s.Columns, std::max<int64_t>(0, width - x0));
  const size_t needed = (static_cast<size_t>(columns) * bitsPerPixel + 7) / 8;
  // A strip lying right of the bitmap, or with rows shorter than the clipped width needs, is
  // dropped whole.
  if (columns <= 0 || s.BytesPerRow < needed) return;
  for (TW_UINT32 r = 0; r < s.Rows; ++r) {
    const int64_t y = static_cast<int64_t>(s.YOffset) - yOrigin + r;
    const size_t from = static_cast<size_t>(r) * s.BytesPerRow;
    // Copying stops at the first row below the bitmap or past the bytes written, so a short final
    // strip is copied as far as it goes.
    if (y < 0 || y >= height || from + needed > length) break;
    const uint8_t* src = data + from;
    uint8_t* dst = bitmap.ScanLine(static_cast<int>(y));
    if (bitsPerPixel == 24) {
      for (int64_t x = 0; x < columns; ++x) {
        // The first and third bytes of each pixel are swapped on the way in.
        dst[3 * (x0 + x)] = src[3 * x + 2];
        dst[3 * (x0 + x) + 1] = src[3 * x + 1];
        dst[3 * (x0 + x) + 2] = src[3 * x];
      }
    } else if (bitsPerPixel == 8) {
      for (int64_t x = 0; x < columns; ++x) std::memset(dst + 3 * (x0 + x), src[x], 3);
    } else {
      // Bits are read most significant first from the strip's own start and written at column x0 +
      // x, so a strip not starting on a byte boundary still lines up. Each bit is set or cleared,
      // so earlier contents are overwritten.
      for (int64_t x = 0; x < columns; ++x) {
        const int64_t d = x0 + x;
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (d & 7));
        if ((src[x >> 3] >> (7 - (x & 7))) & 1)
          dst[d >> 3] |= bit;
        else
          dst[d >> 3] &= static_cast<uint8_t>(~bit);
      }
    }
  }
}

void Invert(TIEBitmap& bitmap) {
  for (int y = 0; y < bitmap.Height(); ++y) {
    uint8_t* row = bitmap.ScanLine(y);
    for (int i = 0; i < bitmap.RowLen(); ++i) row[i] = static_cast<uint8_t>(~row[i]);
  }
}

// DAT_IMAGEINFO; false ends the transfer without an image.
bool ImageInformation(TwainConnection& c, TInfo& info, TIOParamsVals* io) {
  if (c.CallSource(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info.Raw) != TWRC_SUCCESS) return false;
  const TW_IMAGEINFO& i = info.Raw;
  // Pixel types above 2, planar data or any compression switch the connection to native transfer.
  // The flag stays off for later pages of this connection too.
  if (i.PixelType > 2 || i.Planar != 0 || i.Compression != 0) c.MemoryTransfer = false;
  FillParams(io, i);
  // Negative sizes mean the size is known only after the transfer. io has already received them,
  // and TransferPage overwrites them from the page.
  if (i.ImageWidth < 0 || i.ImageLength < 0) return true;  // the size comes after the transfer
  if (i.ImageWidth == 0 || i.ImageLength == 0) return false;
  info.SizeKnown = true;
  return true;
}

// In state 7, MSG_ENDXFER finishes the image, and the returned count picks state 6 (more pending)
// or 5 (none). With resetPending, images still pending are discarded so the source is back in
// state 5. Without it, the caller sees state 6 and may fetch the next image.
void EndTransfer(TwainConnection& c, bool resetPending) {
  if (c.State == 7 && c.CallSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &c.PendingTransfers) == TWRC_SUCCESS)
    c.State = c.PendingTransfers.Count != 0 ? 6 : 5;
  if (resetPending && c.State == 6 &&
      c.CallSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &c.PendingTransfers) == TWRC_SUCCESS)
    c.State = 5;
}

// With the source UI hidden, a cancel, failure or abort sets StopRequested, and MessageLoop then
// disables the source.
void StopWhenHidden(TwainConnection& c) {
  if (c.HideSourceUI) c.StopRequested = true;
}

// Native transfer into page; true when an image was delivered.
bool NativeTransfer(TwainConnection& c, TIEBitmap& page) {
  TW_HANDLE dib = nullptr;
  switch (c.CallSource(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib)) {
    case TWRC_XFERDONE: {
      // The handle is unlocked and freed whether the conversion succeeded or not.
      const bool ok = PackedDibToBitmap(TwainLock(dib), TwainSize(dib), page);
      TwainUnlock(dib);
      TwainFree(dib);
      c.State = 7;
      return ok;
    }
    // A cancel still leaves the source in state 7, so EndTransfer sends MSG_ENDXFER. A failure or
    // any other code leaves state 6.
    case TWRC_CANCEL:
      c.State = 7;
      StopWhenHidden(c);
      return false;
    case TWRC_FAILURE:
      c.State = 6;
      StopWhenHidden(c);
      return false;
    default:
      c.State = 6;
      return false;
  }
}

// Memory transfer into page (allocated here); true when an image was delivered. A length not
// known in advance is assembled from the collected strips once the source tells the size.
bool MemoryTransfer(TwainConnection& c, TInfo& info, TIEBitmap& page, TIOParamsVals* io, bool relativeY) {
  TW_SETUPMEMXFER setup{};
  // A failing call or a zero preferred size falls back to 64 KiB.
  if (c.CallSource(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup) != TWRC_SUCCESS || setup.Preferred == 0)
    setup.Preferred = 64 * 1024;
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[setup.Preferred]());
  if (!buffer) return false;
  if (info.SizeKnown) AllocateFor(page, info.Raw);
  // Percent per scan line: a length of 1000 gives 0.1.
  if (c.Progress != nullptr) c.Progress->PercentFactor = 100.0 / info.Raw.ImageLength;
  std::vector<TStrip> strips;
  bool delivered = false;
  bool haveOrigin = false;
  TW_UINT32 origin = 0;
  for (;;) {
    TW_IMAGEMEMXFER x{};
    // Every field starts at all ones, TWAIN's don't-care value, before each call.
    x.Compression = 0xffff;
    x.BytesPerRow = x.Columns = x.Rows = x.XOffset = x.YOffset = x.BytesWritten = 0xffffffff;
    x.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, setup.Preferred, buffer.get()};
    const TW_UINT16 rc = c.CallSource(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
    if (rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) {
      // With relativeY, the first strip's YOffset becomes row 0 of the page. Otherwise origin
      // stays 0 and YOffset is taken as the absolute row.
      if (relativeY && !haveOrigin) {
        origin = x.YOffset;
        haveOrigin = true;
      }
      // BytesWritten is capped at the buffer size before it is used as the strip's length.
      const size_t written = std::min<size_t>(x.BytesWritten, setup.Preferred);
      if (!info.SizeKnown)
        strips.push_back(TStrip{x, std::vector<uint8_t>(buffer.get(), buffer.get() + written)});
      else
        CopyStrip(page, x, buffer.get(), written, info.Raw.BitsPerPixel, origin);
    }
    if (rc == TWRC_XFERDONE) {
      std::string caption;
      if (io != nullptr) io->FileName = ReadCapText(c, CAP_CAPTION, caption) ? caption : "";
      c.State = 7;
      delivered = true;
      // Strips exist only when the size was unknown. The size is read again now, and the page is
      // delivered only if it is positive.
      if (!strips.empty()) {
        // Read again while the source still holds the finished page (state 7).
        TInfo after;
        delivered = ImageInformation(c, after, io) && after.SizeKnown;
        if (delivered) {
          info = after;
          AllocateFor(page, info.Raw);
          for (const TStrip& s : strips)
            CopyStrip(page, s.Record, s.Bytes.data(), s.Bytes.size(), info.Raw.BitsPerPixel, origin);
        }
      }
      break;
    }
    if (rc == TWRC_FAILURE || rc == TWRC_CANCEL) {
      c.State = rc == TWRC_FAILURE ? 6 : 7;
      StopWhenHidden(c);
      break;
    }
    // Progress is reported only after strips that did not end the transfer. A strip at YOffset 400
    // with 100 rows and factor 0.1 reports 50.
    if (c.Progress != nullptr) {
      if (c.Progress->OnProgress)
        c.Progress->OnProgress(c.Progress->Sender,
                               IETrunc((static_cast<double>(x.YOffset) + x.Rows) * c.Progress->PercentFactor));
      // An abort returns with delivered false, so a partly filled page is not reported. State 7
      // lets EndTransfer close the transfer.
      if (c.Progress->Aborting != nullptr && *c.Progress->Aborting) {
        c.State = 7;
        StopWhenHidden(c);
        break;
      }
    }
  }
  return delivered;
}

// poNoInformation means image information failed. poNoImage means the transfer gave no image.
// poImage means the page holds one.
enum TPageOutcome { poNoInformation, poNoImage, poImage };

// One page: information, then the transfer into a page of its own, so the caller's image is
// touched only when a page arrived whole.
TPageOutcome TransferPage(TwainConnection& c, TIEBitmap& page, TIOParamsVals* io, bool relativeY, TInfo& info) {
  if (!ImageInformation(c, info, io)) return poNoInformation;
  const bool ok = c.MemoryTransfer ? MemoryTransfer(c, info, page, io, relativeY) : NativeTransfer(c, page);
  if (!ok) return poNoImage;
  if (page.PixelFormat() == ibf1Bit && c.Invert1Bit) Invert(page);
  if (io != nullptr) {  // a native DIB tells the size when the information did not
    io->Width = page.Width();
    io->Height = page.Height();
  }
  return poImage;
}

// Target receives the page by Assign only after a whole page arrived, and missing information also
// requests a stop. Pending images are then reset, so the source returns to state 5.
void SingleTransfer(TwainConnection& c) {
  TIEBitmap page;
  page.SetStorage(ibsMemory);
  TInfo info;
  const TPageOutcome outcome = TransferPage(c, page, c.IOParams, false, info);
  if (outcome == poNoInformation) c.StopRequested = true;
  if (outcome == poImage) {
    if (c.Target != nullptr) c.Target->Assign(&page);
    c.Transferred = true;
  }
  EndTransfer(c, true);
}

// Fetches images while EndTransfer leaves state 6, each into a fresh heap page handed to
// PageHandler. The handler may set named to parameters it wants filled. The page is destroyed at
// the end of the iteration, so the handler must copy what it keeps. An abort or missing
// information resets pending images and returns.
void PageSequence(TwainConnection& c) {
  do {
    if (c.Progress != nullptr && c.Progress->Aborting != nullptr && *c.Progress->Aborting) {
      EndTransfer(c, true);
      return;
    }
    auto page = std::make_unique<TIEBitmap>();
    page->SetStorage(ibsMemory);
    TInfo info;
    const TPageOutcome outcome = TransferPage(c, *page, nullptr, true, info);
    if (outcome == poNoInformation) {
      c.StopRequested = true;
      EndTransfer(c, true);
      return;
    }
    if (outcome == poImage) {
      c.Transferred = true;
      TIOParamsVals* named = nullptr;
      if (c.PageHandler) c.PageHandler(page.get(), named);
      if (named != nullptr) {
        FillParams(named, info.Raw);
        named->Width = page->Width();
        named->Height = page->Height();
        std::string caption;
        named->FileName = ReadCapText(c, CAP_CAPTION, caption) ? caption : "";
      }
    }
    // Without a reset, state 6 means more pages are pending and the loop repeats. State 5 ends it.
    EndTransfer(c, false);
  } while (c.State == 6);
}

void MessageLoop(TwainConnection& c) {
  TMsg msg{};
  // Runs while the source is enabled (state 5 or above), nothing has been transferred and the
  // queue delivers messages. A transfer that sets Transferred ends the loop.
  while (c.State >= 5 && !c.Transferred && GetMessage(msg)) {
    TW_EVENT event{&msg, MSG_NULL};
    // Every message is offered to the source first. Only messages it does not claim are dispatched
    // normally.
    if (c.CallSource(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) != TWRC_DSEVENT) DispatchMessage(msg);
    // InTransfer is set for the whole transfer, so a MSG_XFERREADY seen while it is set starts
    // nothing.
    if (event.TWMessage == MSG_XFERREADY && !c.InTransfer) {
      c.State = 6;
      c.InTransfer = true;
      if (c.PageSequence)
        PageSequence(c);
      else
        SingleTransfer(c);
      c.InTransfer = false;
      if (c.StopRequested) c.DisableSource();
    } else if (event.TWMessage == MSG_CLOSEDSREQ) {
      c.DisableSource();
    }
  }
}

}  // namespace

// Loads and opens the source manager, opens the selected source, negotiates capabilities, enables
// the source and pumps messages. Each failing step undoes the earlier steps in reverse order. The
// result is whether an image was transferred.
bool AcquireImage(TIEBitmap* target, bool pageSequence, TIETWainParams& params, void* ownerWindow,
                  TwainSharedState& shared, TwainProgress* progress, TIOParamsVals* ioParams,
                  TwainPageHandler pageHandler) {
  TwainConnection c(shared, ownerWindow);
  c.ModalUI = true;
  c.Transferred = false;
  c.HideSourceUI = !params.ShowSourceUI();
  c.PageSequence = pageSequence;
  c.Params = &params;
  c.IOParams = ioParams;
  c.Target = target;
  c.PageHandler = std::move(pageHandler);
  c.Progress = progress;
  c.MemoryTransfer = params.MemoryTransfer();
  SetTwainText(c.AppIdentity.Version.Info, params.AppVersionInfo);
  SetTwainText(c.AppIdentity.Manufacturer, params.AppManufacturer);
  SetTwainText(c.AppIdentity.ProductFamily, params.AppProductFamily);
  SetTwainText(c.AppIdentity.ProductName, params.AppProductName);

  c.EnsureProxyWindow();
  if (!c.LoadManager()) return false;
  if (!c.OpenManager()) {
    c.UnloadManager();
    return false;
  }
  if (!c.OpenSelectedSource()) {
    c.CloseManager();
    c.UnloadManager();
    return false;
  }
  NegotiateCapabilities(c);
  if (!c.EnableSource()) {
    c.CloseSource();
    c.CloseManager();
    c.UnloadManager();
    return false;
  }
  // The proxy window is disabled during the loop, and its earlier enabled state is restored
  // afterwards.
  const bool wasEnabled = EnableMessageWindow(shared.ProxyWindow, false);
  try {
    MessageLoop(c);
  } catch (...) {
    // Swallowed: the source is disabled and closed below like after any other ending.
  }
  EnableMessageWindow(shared.ProxyWindow, wasEnabled);
  // Teardown mirrors setup in reverse order.
  c.DisableSource();
  c.CloseSource();
  c.CloseManager();
  c.UnloadManager();
  return c.Transferred;
}
