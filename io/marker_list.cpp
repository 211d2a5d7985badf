/*
 * Keeps JPEG marker codes and payloads in two parallel vectors, codes_ and data_. AddMarker,
 * SetMarker and Clear keep them the same length, so one index addresses both. Each payload is its
 * own TMemoryStream made by MakePayload, holding a copy of the caller's bytes.
 */
#include "io/marker_list.h"

#include <cstring>

#include "platform/stream.h"

namespace {

std::unique_ptr<TMemoryStream> MakePayload(const void* data, uint16_t length) {
  auto payload = std::make_unique<TMemoryStream>();
  payload->SetSize(length);  // zero-filled
  if (data != nullptr && length > 0) std::memcpy(payload->Memory(), data, length);
  return payload;
}

}  // namespace

TIEMarkerList::TIEMarkerList() = default;
TIEMarkerList::~TIEMarkerList() = default;

uint8_t TIEMarkerList::MarkerCode(int index) const { return Valid(index) ? codes_[index] : 0; }

uint8_t* TIEMarkerList::MarkerData(int index) {
  // An empty payload answers null rather than a pointer into an empty stream.
  return Valid(index) && data_[index]->Size() > 0 ? data_[index]->Memory() : nullptr;
}

int TIEMarkerList::MarkerLength(int index) const {
  return Valid(index) ? static_cast<int>(data_[index]->Size()) : 0;
}

int TIEMarkerList::IndexOf(uint8_t code) const {
  for (int i = 0; i < Count(); ++i)
    if (codes_[i] == code) return i;
  return -1;
}

int TIEMarkerList::AddMarker(uint8_t code, const void* data, uint16_t length) {
  data_.push_back(MakePayload(data, length));
  codes_.push_back(code);
  return Count() - 1;
}

void TIEMarkerList::SetMarker(int index, uint8_t code, uint16_t length, const void* data) {
  if (!Valid(index)) return;
  data_[index] = MakePayload(data, length);
  codes_[index] = code;
}

void TIEMarkerList::Clear() {
  data_.clear();
  codes_.clear();
}

void TIEMarkerList::Assign(const TIEMarkerList& source) {
  // Without this return, Clear would empty the source before it is copied.
  if (&source == this) return;
  Clear();
  for (int i = 0; i < source.Count(); ++i) {
    TMemoryStream& payload = *source.data_[i];
    // Payloads are only created from uint16_t lengths, so the cast keeps the size.
    AddMarker(source.codes_[i], payload.Memory(), static_cast<uint16_t>(payload.Size()));
  }
}
