/*
 * Adapts one open SANE device to TDataSource. The constructor seeds fixed capabilities, mirrors
 * SANE options into caps_, and installs a set hook that routes capability changes to the device.
 * Enabling either shows the options dialog, only on the GUI thread of a QApplication, or starts a
 * scan at once. Each scan queues a request on TSaneReader, whose callback either announces the
 * page or asks to be closed. Further feeder pages are awaited in NextPage through a pumping
 * signal, and DS_Entry hands every TWAIN call to a factory that lists devices and opens one by
 * product name.
 */
#include "twain/sane/sane_source.h"

#include <QApplication>
#include <QThread>
#include <atomic>

#include "twain/sane/sane_capabilities.h"
#include "twain/sane/sane_options_dialog.h"
#include "twain/source/source_entry.h"

namespace {

// The given value becomes both current and default.
TCapValue Enumeration(TW_UINT16 current, std::vector<double> values) {
  TCapValue v;
  v.ConType = TWON_ENUMERATION;
  v.Values = std::move(values);
  v.Current = v.Default = current;
  return v;
}

// Widgets can only be created on the application's GUI thread, and only a QApplication, not a core
// application, has one for them.
bool OnGuiThread() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
         QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace

TSaneSource::TSaneSource(const TW_IDENTITY& identity, TSaneDevice device)
    : TDataSource(identity), device_(std::move(device)), reader_(std::make_unique<TSaneReader>(device_.Handle())) {
  caps_.Put(ICAP_XFERMECH, Enumeration(TWSX_NATIVE, {TWSX_NATIVE, TWSX_MEMORY}));
  caps_.Put(ICAP_UNITS, Enumeration(TWUN_INCHES, {TWUN_INCHES, TWUN_CENTIMETERS, TWUN_PIXELS}));
  caps_.Put(ICAP_PIXELFLAVOR, Enumeration(TWPF_CHOCOLATE, {TWPF_CHOCOLATE}));
  caps_.Put(ICAP_PLANARCHUNKY, Enumeration(TWPC_CHUNKY, {TWPC_CHUNKY}));
  caps_.Put(ICAP_COMPRESSION, Enumeration(TWCP_NONE, {TWCP_NONE}));
  TCapValue flag;
  flag.ItemType = TWTY_BOOL;
  // Indicators and UI control default to on, autofeed to off.
  flag.Current = flag.Default = 1;
  caps_.Put(CAP_INDICATORS, flag);
  caps_.Put(CAP_UICONTROLLABLE, flag);
  flag.Current = flag.Default = 0;
  caps_.Put(CAP_AUTOFEED, flag);
  SyncSaneCaps(device_, caps_);
  caps_.SetSetHook([this](TW_UINT16 cap, TCapValue& proposed) -> TW_UINT16 {
    if (cap == ICAP_UNITS) {
      // Sizes read afterwards are in the new unit.
      caps_.Find(ICAP_UNITS)->Current = proposed.Current;
      SyncSaneCaps(device_, caps_);
      return TWRC_SUCCESS;
    }
    return ApplySaneCap(device_, caps_, cap, proposed);
  });
}

TSaneSource::~TSaneSource() {
  dialog_.reset();
  // The dialog refers to device_, so it goes first.
  reader_.reset();  // joins the worker before the device closes
}

bool TSaneSource::Feeding() const { return caps_.CurrentOr(CAP_FEEDERENABLED, 0) != 0; }

TPageFormat TSaneSource::BaseFormat() const {
  TPageFormat f;
  f.XResolution = SaneResolution(device_, false);
  f.YResolution = SaneResolution(device_, true);
  return f;
}

void TSaneSource::Scan() {
  if (dialog_) dialog_->SetScanning(true);
  // Runs on the worker thread; the status only matters through whether a page came back.
  reader_->Request(BaseFormat(), [this](std::shared_ptr<TPageBuffer> page, SANE_Status) {
    if (page) {
      Announce(std::move(page));
    } else {
      // Nothing to scan (no document, device refused): without a dialog nothing else could
      // end the session, so ask to be closed.
      PostEvent(MSG_CLOSEDSREQ);
    }
  });
}

TW_UINT16 TSaneSource::Enable(bool showUI) {
  if (showUI && OnGuiThread()) {
    // All three callbacks capture this; dialog_ owns the dialog, and the destructor resets it
    // before the other members go.
    dialog_ = std::make_unique<TSaneOptionsDialog>(
        device_, QString::fromUtf8(identity_.ProductName), [this] { Scan(); }, [this] { PostEvent(MSG_CLOSEDSREQ); },
        [this] { SyncSaneCaps(device_, caps_); });
    dialog_->show();
    return TWRC_SUCCESS;
  }
  // With no dialog, scanning starts at once, including when a UI was requested off the GUI thread.
  Scan();
  return TWRC_SUCCESS;
}

void TSaneSource::Disable() {
  reader_->Cancel();
  dialog_.reset();
}

std::shared_ptr<TPageBuffer> TSaneSource::NextPage() {
  // Without the feeder enabled, a batch is a single page.
  if (!Feeding()) return nullptr;
  std::shared_ptr<TPageBuffer> next;
  std::atomic<bool> answered = false;
  // The callback writes this frame's locals, so this method does not return until answered is set.
  reader_->Request(BaseFormat(), [this, &next, &answered](std::shared_ptr<TPageBuffer> page, SANE_Status) {
    next = std::move(page);
    answered = true;
    started_.Notify();
  });
  // Only the start of the next sheet is awaited here (the device reports an empty feeder at
  // once); its rows arrive on the worker while the application transfers them.
  started_.Wait([&answered] { return answered.load(); });
  return next;
}

void TSaneSource::DiscardPages() {
  reader_->Cancel();
  // Re-enables Scan for the next manual scan.
  if (dialog_) dialog_->SetScanning(false);
}

TW_UINT16 TSaneSource::Layout(TW_UINT16 msg, TW_IMAGELAYOUT& layout) {
  if (msg == MSG_SET) {
    // A refused frame reports a bad value; an accepted frame re-syncs capabilities, because other
    // sizes may follow it.
    if (!SetSaneFrame(device_, caps_, layout.Frame)) {
      condition_ = TWCC_BADVALUE;
      return TWRC_FAILURE;
    }
    SyncSaneCaps(device_, caps_);
    return TWRC_SUCCESS;
  }
  layout = TW_IMAGELAYOUT{};
  layout.DocumentNumber = layout.PageNumber = layout.FrameNumber = 1;
  // GET and GETDEFAULT both report the device's current frame.
  if (!SaneFrame(device_, caps_, layout.Frame)) {
    condition_ = TWCC_BUMMER;
    return TWRC_FAILURE;
  }
  return TWRC_SUCCESS;
}

namespace {

class TSaneSourceFactory : public TSourceFactory {
 public:
  std::vector<TW_IDENTITY> Identities() override {
    std::vector<TW_IDENTITY> out;
    for (const TSaneDeviceInfo& d : ListSaneDevices())
      out.push_back(MakeSourceIdentity(d.Vendor.c_str(), "SANE", d.ProductName));
    return out;
  }
  std::unique_ptr<TDataSource> Open(const TW_IDENTITY& identity, TW_UINT16& condition) override {
    const std::string product = identity.ProductName;
    // The list is read again, so a device that has vanished or fails to open ends as an operation
    // error.
    for (const TSaneDeviceInfo& d : ListSaneDevices()) {
      if (d.ProductName != product) continue;
      auto device = TSaneDevice::Open(d.Name);
      if (!device) break;
      return std::make_unique<TSaneSource>(identity, std::move(*device));
    }
    condition = TWCC_OPERATIONERROR;
    return nullptr;
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) TW_UINT16 DS_Entry(TW_IDENTITY* pOrigin, TW_UINT32 DG,
                                                                     TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData) {
  // One factory serves every call for the life of the library.
  static TSaneSourceFactory factory;
  return DispatchSourceEntry(factory, pOrigin, DG, DAT, MSG, pData);
}
