// What every data source of ours answers the same way: state of the user interface, events
// posted to the application, image information, native and memory transfers, pending
// transfers and capabilities. A source supplies pages; this class hands them over.
#pragma once
#include <memory>
#include <mutex>

#include "twain/protocol/capability.h"
#include "twain/protocol/twain.h"
#include "twain/source/page_buffer.h"

class TDataSource {
 public:
  explicit TDataSource(const TW_IDENTITY& identity);
  virtual ~TDataSource() = default;
  TDataSource(const TDataSource&) = delete;
  TDataSource& operator=(const TDataSource&) = delete;

  // One triplet from the manager for this open source.
  TW_UINT16 Entry(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  const TW_IDENTITY& Identity() const { return identity_; }

 protected:
  // Starts acquiring (or shows the source's own dialog): a page reaches the application
  // through Announce. TWRC_SUCCESS, TWRC_CHECKSTATUS, or TWRC_FAILURE with condition_ set.
  virtual TW_UINT16 Enable(bool showUI) = 0;
  virtual void Disable() {}
  // After a page ended: the next page of the batch (already under way) or nullptr.
  virtual std::shared_ptr<TPageBuffer> NextPage() = 0;
  // The Count reported while another page follows (0xFFFF: not known).
  virtual TW_UINT16 PendingCount() { return 0xFFFF; }
  // MSG_RESET: drop the pages still to come.
  virtual void DiscardPages() {}
  // The batch ended; by default a source without a visible dialog asks to be closed.
  virtual void BatchEnded();
  virtual TW_UINT32 PreferredBuffer() const { return 64 * 1024; }
  virtual TW_UINT16 Layout(TW_UINT16 msg, TW_IMAGELAYOUT& layout);
  // Seen before every triplet; answering TWRC_FAILURE (with condition_ set) refuses it.
  virtual TW_UINT16 Screen(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

  // Thread-safe: makes page the current transfer and posts MSG_XFERREADY.
  void Announce(std::shared_ptr<TPageBuffer> page);
  // Thread-safe: posts a TWAIN message (MSG_XFERREADY, MSG_CLOSEDSREQ, ...) to the application.
  void PostEvent(TW_UINT16 message);
  bool ShowingUI() const { return showUI_; }
  bool Vanilla() const;

  TW_IDENTITY identity_;
  TW_UINT16 condition_ = TWCC_SUCCESS;
  TCapabilityTable caps_;
  TW_FRAME frame_{};

 private:
  TW_UINT16 ImageInfo(TW_IMAGEINFO* info);
  TW_UINT16 NativeTransfer(TW_HANDLE* dib);
  TW_UINT16 MemoryTransfer(TW_IMAGEMEMXFER* xfer);
  TW_UINT16 PendingTransfers(TW_UINT16 msg, TW_PENDINGXFERS* pending);
  TW_UINT16 Event(TW_EVENT* event);
  TW_UINT16 Fail(TW_UINT16 condition);
  std::shared_ptr<TPageBuffer> Current();

  mutable std::mutex lock_;
  std::shared_ptr<TPageBuffer> current_;
  void* parent_ = nullptr;  // TWindowHandle of the application
  bool showUI_ = false;
  bool enabled_ = false;
  intptr_t enabling_ = 0;  // tells events of this enabling from earlier ones (of any source object)
  size_t memoryRow_ = 0;  // next row of a memory transfer in progress
  bool transferEnded_ = false;
  int transferred_ = 0;   // pages ended since the source was enabled
};
