/*
 * A minimal TWAIN application for tests. It loads the data source manager library once and sends
 * every request through its DSM_Entry, either to the manager or to the source identity chosen by
 * OpenSource. The object tracks whether the manager and source are open and the source enabled.
 * Calls follow TWAIN's order: OpenManager, OpenSource, capability calls, Enable, WaitEvent until
 * MSG_XFERREADY, then Native or Memory followed by EndTransfer, then Disable and the closes. The
 * destructor unwinds whatever of this is still open. Transfers come back as TDecodedImage with
 * top-down rows: native DIBs via DecodePackedDib, memory strips assembled directly.
 */
#include "tests/twain/twain_client.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "twain/protocol/capability.h"
#include "twain/protocol/dib.h"
#include "twain/protocol/identity.h"
#include "twain/protocol/twain_memory.h"

namespace {

// The library is loaded on the first call and kept for the process. A load failure throws with the
// loader's message. RTLD_LOCAL keeps its symbols out of the global namespace.
DSMENTRYPROC Dsm() {
  static DSMENTRYPROC entry = [] {
    void* lib = dlopen(ZX_TWAIN_LIB_DIR "/libzxtwaindsm.so", RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) throw std::runtime_error(dlerror());
    return reinterpret_cast<DSMENTRYPROC>(dlsym(lib, "DSM_Entry"));
  }();
  return entry;
}

}  // namespace

// Declares protocol 1.9 with control and image groups. The message window becomes the parent
// handle passed to the manager and the source.
TTwainClient::TTwainClient() {
  app_.Version.MajorNum = 1;
  app_.Version.Language = TWLG_USA;
  app_.Version.Country = TWCY_USA;
  app_.ProtocolMajor = 1;
  app_.ProtocolMinor = 9;
  app_.SupportedGroups = DG_CONTROL | DG_IMAGE;
  SetTwainText(app_.ProductName, "Zentrix tests");
  window_ = CreateMessageWindow();
}

TTwainClient::~TTwainClient() {
  if (enabled_ && Disable() != TWRC_SUCCESS) {
    // Mid-transfer: end it and drop what is pending, then the source can be disabled.
    TW_UINT16 count;
    EndTransfer(count);
    ResetTransfers();
    Disable();
  }
  if (sourceOpen_) CloseSource();
  if (managerOpen_) CloseManager();
  DestroyMessageWindow(window_);
}

TW_UINT16 TTwainClient::Manager(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  // A null destination addresses the manager itself.
  return Dsm()(&app_, nullptr, dg, dat, msg, data);
}

TW_UINT16 TTwainClient::Source(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  return Dsm()(&app_, &source_, dg, dat, msg, data);
}

TW_UINT16 TTwainClient::ManagerCondition() {
  // The status is zeroed, so if the request fails the condition reported is 0.
  TW_STATUS status{};
  Manager(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
  return status.ConditionCode;
}

TW_UINT16 TTwainClient::SourceCondition() {
  TW_STATUS status{};
  Source(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
  return status.ConditionCode;
}

bool TTwainClient::OpenManager() {
  managerOpen_ = Manager(DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &window_) == TWRC_SUCCESS;
  return managerOpen_;
}

bool TTwainClient::CloseManager() {
  if (Manager(DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &window_) != TWRC_SUCCESS) return false;
  managerOpen_ = false;
  return true;
}

std::vector<std::string> TTwainClient::SourceNames() {
  std::vector<std::string> names;
  TW_IDENTITY id{};
  for (TW_UINT16 rc = Manager(DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id); rc == TWRC_SUCCESS;
       rc = Manager(DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &id))
    names.push_back(TwainText(id.ProductName));
  return names;
}

// Only the product name is set; the manager picks the source by that name. After a successful
// open, source_ is the destination of every Source call.
bool TTwainClient::OpenSource(const std::string& name) {
  source_ = TW_IDENTITY{};
  SetTwainText(source_.ProductName, name);
  sourceOpen_ = Manager(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_) == TWRC_SUCCESS;
  return sourceOpen_;
}

bool TTwainClient::CloseSource() {
  if (Manager(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_) != TWRC_SUCCESS) return false;
  sourceOpen_ = false;
  return true;
}

TW_UINT16 TTwainClient::Enable(bool showUI) {
  TW_USERINTERFACE ui{};
  ui.ShowUI = showUI ? 1 : 0;
  // 0xffff is any nonzero value, so the UI, if shown, is asked to be modal.
  ui.ModalUI = 0xffff;
  ui.hParent = window_;
  const TW_UINT16 rc = Source(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
  // TWRC_CHECKSTATUS also leaves the source enabled, so both results set the flag the destructor
  // relies on.
  enabled_ = rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS;
  return rc;
}

TW_UINT16 TTwainClient::Disable() {
  TW_USERINTERFACE ui{};
  ui.hParent = window_;
  const TW_UINT16 rc = Source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
  // The flag is kept on failure, so the destructor tries again after ending the transfer.
  if (rc == TWRC_SUCCESS) enabled_ = false;
  return rc;
}

// Every queued message is first offered to the source. Messages the source claims are not
// dispatched, and those carrying no TWAIN message are skipped. It returns MSG_NULL once GetMessage
// reports nothing within the timeout.
TW_UINT16 TTwainClient::WaitEvent(int timeoutMs) {
  TMsg msg{};
  while (GetMessage(msg, timeoutMs)) {
    TW_EVENT event{&msg, MSG_NULL};
    if (Source(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_DSEVENT) {
      if (event.TWMessage != MSG_NULL) return event.TWMessage;
    } else {
      DispatchMessage(msg);
    }
  }
  return MSG_NULL;
}

TW_UINT16 TTwainClient::ImageInfo(TW_IMAGEINFO& info) {
  info = TW_IMAGEINFO{};
  return Source(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
}

TDecodedImage TTwainClient::Native(TW_UINT16& rc) {
  TW_HANDLE dib = nullptr;
  rc = Source(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib);
  if (rc != TWRC_XFERDONE) return {};
  TDecodedImage image = DecodePackedDib(dib);
  // After a native transfer the DIB handle belongs to the application and is freed once decoded.
  TwainFree(dib);
  return image;
}

// Fetches the image in strips into one reusable buffer, of the size given or else the source's
// preferred size. Each strip's rows are copied to their YOffset, keeping only the packed width: 10
// pixels at 24 bits keep 30 bytes, whatever padding BytesPerRow adds. Height is the end of the
// last strip received. On an error rc keeps the failing code and the rows gathered so far are
// returned.
TDecodedImage TTwainClient::Memory(TW_UINT16& rc, uint32_t bufferSize, int* strips) {
  TW_IMAGEINFO info;
  TDecodedImage image;
  if (ImageInfo(info) != TWRC_SUCCESS) {
    rc = TWRC_FAILURE;
    return image;
  }
  TW_SETUPMEMXFER setup{};
  Source(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup);
  if (bufferSize == 0) bufferSize = setup.Preferred;
  TW_HANDLE buffer = TwainAlloc(bufferSize);
  image.Width = info.ImageWidth;
  image.Bits = info.BitsPerPixel;
  image.RowBytes = (static_cast<size_t>(info.ImageWidth) * info.BitsPerPixel + 7) / 8;
  int count = 0;
  for (;;) {
    TW_IMAGEMEMXFER xfer{};
    // The buffer is owned by the application and passed as a handle.
    xfer.Memory.Flags = TWMF_APPOWNS | TWMF_HANDLE;
    xfer.Memory.Length = bufferSize;
    xfer.Memory.TheMem = buffer;
    rc = Source(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
    if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) break;
    ++count;
    const size_t end = static_cast<size_t>(xfer.YOffset + xfer.Rows) * image.RowBytes;
    if (image.Rows.size() < end) image.Rows.resize(end);
    const auto* data = static_cast<const uint8_t*>(TwainLock(buffer));
    for (TW_UINT32 r = 0; r < xfer.Rows; ++r)
      std::memcpy(image.Rows.data() + (xfer.YOffset + r) * image.RowBytes, data + r * xfer.BytesPerRow,
                  image.RowBytes);
    TwainUnlock(buffer);
    image.Height = static_cast<int32_t>(xfer.YOffset + xfer.Rows);
    if (rc == TWRC_XFERDONE) break;
  }
  TwainFree(buffer);
  if (strips != nullptr) *strips = count;
  return image;
}

TW_UINT16 TTwainClient::EndTransfer(TW_UINT16& count) {
  TW_PENDINGXFERS pending{};
  const TW_UINT16 rc = Source(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
  // The number of transfers still pending: 0 means none, and the feeder test expects 0xFFFF when
  // the count is unknown.
  count = pending.Count;
  return rc;
}

TW_UINT16 TTwainClient::ResetTransfers() {
  TW_PENDINGXFERS pending{};
  return Source(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
}

TW_UINT16 TTwainClient::GetCap(TW_UINT16 cap, TW_UINT16 msg, TW_CAPABILITY& out) {
  // On success the caller owns out.hContainer and must free it.
  out = TW_CAPABILITY{cap, TWON_DONTCARE16, nullptr};
  return Source(DG_CONTROL, DAT_CAPABILITY, msg, &out);
}

// Wraps the value as the current value of a one-value container, which is freed after the request.
TW_UINT16 TTwainClient::SetOneValue(TW_UINT16 cap, TW_UINT16 type, double value) {
  TCapValue v;
  v.ItemType = type;
  v.Current = value;
  TW_CAPABILITY c{cap, TWON_ONEVALUE, BuildContainer(v, TWON_ONEVALUE)};
  const TW_UINT16 rc = Source(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c);
  TwainFree(c.hContainer);
  return rc;
}

// A packed DIB is the header, then a colour table, then bottom-up rows. With bitfields the table
// is 12 bytes of masks; otherwise it is biClrUsed 4-byte entries. The image is refused unless
// width and height are positive and the handle holds every row.
TDecodedImage DecodePackedDib(TW_HANDLE dib) {
  TDecodedImage image;
  const size_t size = TwainSize(dib);
  const auto* base = static_cast<const uint8_t*>(TwainLock(dib));
  TDibHeader h{};
  if (base == nullptr || size < sizeof h) return image;
  std::memcpy(&h, base, sizeof h);
  const size_t table = h.biCompression == kDibBitfields ? 12 : h.biClrUsed * 4;
  const size_t rowBytes = DibRowBytes(h.biWidth, h.biBitCount);
  if (h.biWidth <= 0 || h.biHeight <= 0 || sizeof h + table + rowBytes * h.biHeight > size) {
    TwainUnlock(dib);
    return image;
  }
  image.Width = h.biWidth;
  image.Height = h.biHeight;
  image.Bits = h.biBitCount;
  image.Compression = h.biCompression;
  image.RowBytes = rowBytes;
  if (h.biCompression != kDibBitfields)
    for (uint32_t i = 0; i < h.biClrUsed; ++i) {
      const uint8_t* q = base + sizeof h + 4 * i;
      // Entries are stored blue, green, red, so each becomes 0x00RRGGBB.
      image.Palette.push_back(uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0]);
    }
  image.Rows.resize(rowBytes * h.biHeight);
  for (int32_t y = 0; y < h.biHeight; ++y)  // bottom-up in the DIB
    std::memcpy(image.Rows.data() + y * rowBytes, base + sizeof h + table + (h.biHeight - 1 - y) * rowBytes,
                rowBytes);
  TwainUnlock(dib);
  return image;
}

int RunCommand(const std::string& command) {
  const int status = std::system(command.c_str());
  // A command ended by a signal reports -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
