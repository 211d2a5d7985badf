/*
 * Keeps one codec slot per built-in file type, filled by IEInstallBuiltinCodec and read by
 * IEBuiltinCodec, and implements the alpha slot that either borrows a mask or owns one it created.
 */
#include "io/builtin_codecs.h"

#include "image/ie_mask.h"

namespace {
// Written at start-up only (like the registry), so it is not locked.
TIEBuiltinCodec g_codecs[ftJ2K + 1];
const TIEBuiltinCodec kNone{};
}  // namespace

TIEAlphaSlot::~TIEAlphaSlot() = default;

TIEMask& TIEAlphaSlot::Ensure() {
  if (mask_ == nullptr) {
    owned_ = std::make_unique<TIEMask>();
    mask_ = owned_.get();
  }
  return *mask_;
}

void TIEAlphaSlot::Borrow(TIEMask* mask) {
  // Borrowing the mask the slot already owns keeps it, since resetting owned_ would free it.
  if (mask != nullptr && mask == owned_.get()) return;
  owned_.reset();
  mask_ = mask;
}

std::unique_ptr<TIEMask> TIEAlphaSlot::Release() {
  if (!owned_) return nullptr;
  mask_ = nullptr;
  return std::move(owned_);
}

void IEInstallBuiltinCodec(TIEFileType type, const TIEBuiltinCodec& codec) {
  if (type > ftUnknown && type <= ftJ2K) g_codecs[type] = codec;
}

const TIEBuiltinCodec& IEBuiltinCodec(TIEFileType type) {
  return (type > ftUnknown && type <= ftJ2K) ? g_codecs[type] : kNone;
}

TIEExifBlockReader IEExifBlockReader = nullptr;
