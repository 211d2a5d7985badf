#include "platform/component.h"

#include <algorithm>

#include "platform/bitmap.h"

// Components linked through FreeNotification are told about this one's destruction, each first
// unlinking it so that none keeps a pointer to it. The links are kept in both directions, in each
// component's notify_ list.
TComponent::~TComponent() {
  // Copy: receivers unlink themselves while being told.
  const std::vector<TComponent*> others = notify_;
  for (TComponent* c : others) {
    c->Unlink(this);
    c->Notification(this, opRemove);
  }
}

void TComponent::FreeNotification(TComponent* other) {
  if (other == nullptr || other == this) return;
  // The link is made both ways without duplicates; null and self are ignored.
  if (std::find(notify_.begin(), notify_.end(), other) == notify_.end()) notify_.push_back(other);
  if (std::find(other->notify_.begin(), other->notify_.end(), this) == other->notify_.end())
    other->notify_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* other) {
  if (other == nullptr) return;
  Unlink(other);
  other->Unlink(this);
}

// Removes every entry for other.
void TComponent::Unlink(TComponent* other) { notify_.erase(std::remove(notify_.begin(), notify_.end(), other), notify_.end()); }

// The image owns its picture bitmap from construction.
TImage::TImage(TComponent* owner) : TComponent(owner), picture_(std::make_unique<TBitmap>()) {}
TImage::~TImage() = default;
