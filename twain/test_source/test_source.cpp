/*
 * Implements a TWAIN data source whose pages, capabilities, injected failures, close requests and
 * log all come from a TTestScript. The constructor puts the default capabilities first and then
 * applies the script's overrides and removals. It also installs a set hook that can answer
 * check-status. Every triplet passes through Screen, which logs it and fails it when a scripted
 * failure matches the current page. For image transfers, Screen lets Produce feed the rows of
 * unknown-length pages. Enable starts page 0, and NextPage advances page_ until the page count or
 * the close-request threshold is reached. DS_Entry routes calls through a factory that loads the
 * script anew each time it lists or opens the source.
 */
#include "twain/test_source/test_source.h"

#include <algorithm>
#include <vector>

#include "twain/protocol/identity.h"
#include "twain/protocol/twain_names.h"
#include "twain/source/source_entry.h"
#include "twain/test_source/test_pattern.h"

namespace {

// Current and default both start at current; values is taken by value and moved into the
// container.
TCapValue Enumeration(TW_UINT16 type, double current, std::vector<double> values) {
  TCapValue v;
  v.ItemType = type;
  v.ConType = TWON_ENUMERATION;
  v.Values = std::move(values);
  v.Current = v.Default = current;
  return v;
}

// A single-value container: ConType keeps TCapValue's default, and current equals default.
TCapValue OneValue(TW_UINT16 type, double value) {
  TCapValue v;
  v.ItemType = type;
  v.Current = v.Default = value;
  return v;
}

}  // namespace

TTestSource::TTestSource(const TW_IDENTITY& identity, TTestScript script)
    : TDataSource(identity), script_(std::move(script)) {
  // Appends to an existing log; if fopen fails, log_ stays null and Log writes nothing.
  if (!script_.LogPath.empty()) log_ = std::fopen(script_.LogPath.c_str(), "a");
  // Defaults go in first so that the script's entries below can replace or remove them.
  PutDefaultCaps();
  for (const auto& [cap, value] : script_.Caps) {
    if (value)
      caps_.Put(cap, *value);
    else
      caps_.Remove(cap);
  }
  // Runs on each capability set: when only vanilla is allowed, a pixel-flavor proposal is
  // rewritten to TWPF_VANILLA and answered with check-status; otherwise capabilities listed in
  // CheckStatusOnSet answer TWRC_CHECKSTATUS and all others succeed.
  caps_.SetSetHook([this](TW_UINT16 cap, TCapValue& proposed) -> TW_UINT16 {
    if (cap == ICAP_PIXELFLAVOR && script_.VanillaOnly) {
      proposed.Current = TWPF_VANILLA;
      return TWRC_CHECKSTATUS;
    }
    const auto& cs = script_.CheckStatusOnSet;
    return std::find(cs.begin(), cs.end(), cap) != cs.end() ? TWRC_CHECKSTATUS : TWRC_SUCCESS;
  });
}

TTestSource::~TTestSource() {
  if (log_ != nullptr) std::fclose(log_);
}

void TTestSource::PutDefaultCaps() {
  // With no pages, TTestPage's defaults (RGB, 24 bits, 100 dpi) supply the current values.
  const TTestPage first = script_.Pages.empty() ? TTestPage{} : script_.Pages.front();
  std::vector<double> mechanisms(script_.Mechanisms.begin(), script_.Mechanisms.end());
  // The first listed mechanism becomes current, so Mechanisms must not be empty.
  caps_.Put(ICAP_XFERMECH, Enumeration(TWTY_UINT16, mechanisms.front(), mechanisms));
  caps_.Put(ICAP_PIXELTYPE, Enumeration(TWTY_UINT16, first.PixelType, {TWPT_BW, TWPT_GRAY, TWPT_RGB}));
  caps_.Put(ICAP_BITDEPTH, OneValue(TWTY_UINT16, first.Depth));
  caps_.Put(ICAP_UNITS, Enumeration(TWTY_UINT16, TWUN_INCHES, {TWUN_INCHES, TWUN_CENTIMETERS, TWUN_PIXELS}));
  caps_.Put(ICAP_XRESOLUTION, Enumeration(TWTY_FIX32, first.XDpi, {75, 100, 150, 200, 300, 600}));
  caps_.Put(ICAP_YRESOLUTION, Enumeration(TWTY_FIX32, first.YDpi, {75, 100, 150, 200, 300, 600}));
  caps_.Put(ICAP_PIXELFLAVOR, Enumeration(TWTY_UINT16, script_.VanillaOnly ? TWPF_VANILLA : TWPF_CHOCOLATE,
                                          {TWPF_CHOCOLATE, TWPF_VANILLA}));
  caps_.Put(ICAP_PLANARCHUNKY, Enumeration(TWTY_UINT16, TWPC_CHUNKY, {TWPC_CHUNKY}));
  caps_.Put(ICAP_UNDEFINEDIMAGESIZE, OneValue(TWTY_BOOL, 0));
  caps_.Put(CAP_INDICATORS, OneValue(TWTY_BOOL, 1));
  caps_.Put(CAP_FEEDERENABLED, OneValue(TWTY_BOOL, 0));
  caps_.Put(CAP_AUTOFEED, OneValue(TWTY_BOOL, 0));
  caps_.Put(CAP_DUPLEXENABLED, OneValue(TWTY_BOOL, 0));
  caps_.Put(CAP_UICONTROLLABLE, OneValue(TWTY_BOOL, 1));
}

void TTestSource::Log(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  if (log_ == nullptr) return;
  // Any group other than DG_IMAGE is written as DG_CONTROL; each line is flushed at once.
  std::fprintf(log_, "%s %s %s", dg == DG_IMAGE ? "DG_IMAGE" : "DG_CONTROL", DatName(dat).c_str(),
               MsgName(msg).c_str());
  if (dat == DAT_CAPABILITY && data != nullptr) {
    const auto* cap = static_cast<const TW_CAPABILITY*>(data);
    std::fprintf(log_, " %s", CapabilityName(cap->Cap).c_str());
    TCapValue sent;
    // Only for MSG_SET is the sent container decoded; if ReadContainer fails, just the capability
    // name is written.
    if (msg == MSG_SET && ReadContainer(cap->hContainer, cap->ConType, sent))
      std::fprintf(log_, " con=%u value=%g", cap->ConType, sent.Current);
  }
  std::fprintf(log_, "\n");
  std::fflush(log_);
}

TW_UINT16 TTestSource::Screen(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  Log(dg, dat, msg, data);
  // page_ is 0-based and Page is 1-based, so while page_ is 2 a failure with Page 3 fires; Page 0
  // matches at any time, and the first match wins.
  for (const TTestFailure& f : script_.Failures)
    if (f.Group == dg && f.Dat == dat && f.Msg == msg && (f.Page == 0 || f.Page == page_ + 1)) {
      condition_ = TWCC_BUMMER;
      return TWRC_FAILURE;
    }
  if (dg == DG_IMAGE && (dat == DAT_IMAGEMEMXFER || dat == DAT_IMAGENATIVEXFER)) Produce(dat, data);
  return TWRC_SUCCESS;
}

// A page of unknown length is handed over only as the transfer asks for it, so its length
// stays unknown until the last strip.
void TTestSource::Produce(TW_UINT16 dat, TW_MEMREF data) {
  // Known-length pages are already finished by StartPage, so only unknown-length pages get past
  // this check.
  if (!buffer_ || page_ < 0 || buffer_->Complete()) return;
  const TTestPage& page = script_.Pages[static_cast<size_t>(page_)];
  const size_t rowBytes = buffer_->Format().RowBytes();
  // A native transfer takes every remaining row at once; a memory transfer takes only as many as
  // fit, with each row padded to 4 bytes. For example, RowBytes 190 pads to 192, and a 65536-byte
  // buffer then fits 341 rows.
  int32_t rows = page.Height - produced_;
  if (dat == DAT_IMAGEMEMXFER) {
    const auto* xfer = static_cast<const TW_IMAGEMEMXFER*>(data);
    const size_t fit = xfer->Memory.Length / ((rowBytes + 3) & ~size_t(3));
    // Also capped at 2^20 rows before narrowing to int32_t.
    rows = std::min<int32_t>(rows, static_cast<int32_t>(std::min<size_t>(fit, 1 << 20)));
  }
  // A buffer too small for one row gives zero rows: an empty block is appended and produced_ stays
  // put.
  std::vector<uint8_t> block(rowBytes * static_cast<size_t>(std::max(rows, 0)));
  if (rows > 0) TestPageRows(page, page_, produced_, rows, block.data());
  buffer_->AppendRows(block.data(), static_cast<size_t>(std::max(rows, 0)));
  produced_ += std::max(rows, 0);
  // The page is finished only once all Height rows are out, which is when its length becomes
  // known.
  if (produced_ >= page.Height) buffer_->Finish();
}

// A known-length page is generated and finished whole here; an unknown-length page starts empty
// and fills in through Produce. buffer_ keeps the same buffer that is returned.
std::shared_ptr<TPageBuffer> TTestSource::StartPage(int index) {
  page_ = index;
  produced_ = 0;
  const TTestPage& page = script_.Pages[static_cast<size_t>(index)];
  buffer_ = std::make_shared<TPageBuffer>(TestPageFormat(page));
  if (!page.UnknownLength) {
    std::vector<uint8_t> rows(buffer_->Format().RowBytes() * static_cast<size_t>(page.Height));
    TestPageRows(page, index, 0, page.Height, rows.data());
    buffer_->AppendRows(rows.data(), static_cast<size_t>(page.Height));
    buffer_->Finish();
  }
  return buffer_;
}

// showUI is ignored. With CloseRequestAfter 0, no page starts and the close request is posted at
// once; with no pages, nothing is announced.
TW_UINT16 TTestSource::Enable(bool) {
  closeRequested_ = false;
  page_ = -1;
  if (script_.CloseRequestAfter == 0) {
    closeRequested_ = true;
    PostEvent(MSG_CLOSEDSREQ);
  } else if (!script_.Pages.empty()) {
    Announce(StartPage(0));
  }
  return script_.CheckStatusOnEnable ? TWRC_CHECKSTATUS : TWRC_SUCCESS;
}

std::shared_ptr<TPageBuffer> TTestSource::NextPage() {
  // Pages ended so far. For example, with CloseRequestAfter 2 and page_ 1, ended is 2: no third
  // page starts, one MSG_CLOSEDSREQ is posted, and later calls return null without posting again.
  const int ended = page_ + 1;
  if (script_.CloseRequestAfter > 0 && ended >= script_.CloseRequestAfter) {
    if (!closeRequested_) PostEvent(MSG_CLOSEDSREQ);
    closeRequested_ = true;
    return nullptr;
  }
  if (ended >= static_cast<int>(script_.Pages.size())) return nullptr;
  return StartPage(ended);
}

TW_UINT16 TTestSource::PendingCount() {
  // 0xFFFF reports an unknown count.
  if (script_.PendingUnknown) return 0xFFFF;
  // Pages left, counting the current one: 3 pages with page_ 0 gives 3. The count never drops
  // below 1, so after DiscardPages it is 1.
  return static_cast<TW_UINT16>(std::max<int>(1, static_cast<int>(script_.Pages.size()) - page_));
}

void TTestSource::DiscardPages() {
  // With page_ at the end and no buffer, NextPage returns null and Produce does nothing.
  page_ = static_cast<int>(script_.Pages.size());
  buffer_.reset();
}

// Nothing of the test source stays on screen after a batch, so it always asks to be closed.
void TTestSource::BatchEnded() {
  // closeRequested_ keeps a close request from being posted twice within one enable.
  if (!closeRequested_) PostEvent(MSG_CLOSEDSREQ);
  closeRequested_ = true;
}

namespace {

class TTestSourceFactory : public TSourceFactory {
 public:
  std::vector<TW_IDENTITY> Identities() override {
    TTestScript script;
    std::string error;
    LoadTestScript(script, error);  // a broken script still lists the source; opening it fails
    return {MakeSourceIdentity("Zentrix", "Test", script.Name)};
  }
  // The script is read again on every open; if it fails to load, the open reports
  // TWCC_OPERATIONERROR and no source is created.
  std::unique_ptr<TDataSource> Open(const TW_IDENTITY& identity, TW_UINT16& condition) override {
    TTestScript script;
    std::string error;
    if (!LoadTestScript(script, error)) {
      condition = TWCC_OPERATIONERROR;
      return nullptr;
    }
    return std::make_unique<TTestSource>(identity, std::move(script));
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) TW_UINT16 DS_Entry(TW_IDENTITY* pOrigin, TW_UINT32 DG,
                                                                     TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData) {
  // Built on the first call and shared by every later call.
  static TTestSourceFactory factory;
  return DispatchSourceEntry(factory, pOrigin, DG, DAT, MSG, pData);
}
