#include "twain/sane/sane_device.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace {

// Serialises library start-up, device listing and device opening; option calls on an opened device
// do not take it.
std::mutex g_saneLock;

void EnsureSane() {
  // The function-local static runs sane_init once per process, even when callers race. Its result
  // is not acted on, so a failed start shows up later as an empty device list or a failed open.
  static const bool started = [] {
    SANE_Int version = 0;
    return sane_init(&version, nullptr) == SANE_STATUS_GOOD;
  }();
  (void)started;
}

// Fixed-type words are unfixed; every other type (int, bool) is taken as a plain integer.
double ToDouble(const SANE_Option_Descriptor* d, SANE_Word w) {
  return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : static_cast<double>(w);
}

// Integer words round half away from zero, so 2.5 becomes 3 and -2.5 becomes -3; fixed options
// keep their fraction through SANE_FIX.
SANE_Word ToWord(const SANE_Option_Descriptor* d, double v) {
  return d->type == SANE_TYPE_FIXED ? SANE_FIX(v) : static_cast<SANE_Word>(v >= 0 ? v + 0.5 : v - 0.5);
}

}  // namespace

std::vector<TSaneDeviceInfo> ListSaneDevices() {
  std::lock_guard<std::mutex> guard(g_saneLock);
  EnsureSane();
  const SANE_Device** devices = nullptr;
  std::vector<TSaneDeviceInfo> out;
  // SANE_TRUE asks for local devices only; any failure yields an empty list.
  if (sane_get_devices(&devices, SANE_TRUE) != SANE_STATUS_GOOD || devices == nullptr) return out;
  // Counts each vendor-and-model string, so the second pass knows which names collide.
  std::map<std::string, int> seen;
  for (const SANE_Device** d = devices; *d != nullptr; ++d) {
    TSaneDeviceInfo info;
    info.Name = (*d)->name ? (*d)->name : "";
    info.Vendor = (*d)->vendor ? (*d)->vendor : "";
    info.Model = (*d)->model ? (*d)->model : "";
    // An empty vendor leaves just the model, with no leading space.
    info.ProductName = info.Vendor.empty() ? info.Model : info.Vendor + " " + info.Model;
    ++seen[info.ProductName];
    out.push_back(info);
  }
  for (TSaneDeviceInfo& info : out) {
    // Only colliding names get the device name appended. Two "V M" devices named "test:0" and
    // "test:1" become "V M (test:0)" and "V M (test:1)".
    std::string suffix = seen[info.ProductName] > 1 ? " (" + info.Name + ")" : "";
    // A suffix over 20 characters keeps only the last 17 characters of the device name, which caps
    // the suffix at 20 and leaves at least 13 characters for the product text.
    if (suffix.size() > 20) suffix = " (" + info.Name.substr(info.Name.size() - 17) + ")";
    // Keeps the total at 33 characters or fewer. With " (test:0)" (9 characters), the product part
    // is cut to 24.
    const size_t room = 33 - suffix.size();
    info.ProductName = info.ProductName.substr(0, room) + suffix;
  }
  return out;
}

std::optional<TSaneDevice> TSaneDevice::Open(const std::string& name) {
  std::lock_guard<std::mutex> guard(g_saneLock);
  EnsureSane();
  SANE_Handle handle = nullptr;
  // A failed open or a null handle yields no device, so no TSaneDevice is built around a null
  // handle here.
  if (sane_open(name.c_str(), &handle) != SANE_STATUS_GOOD || handle == nullptr) return std::nullopt;
  return TSaneDevice(handle);
}

// Ownership moves and the source is left null, so only one destructor closes the handle.
TSaneDevice::TSaneDevice(TSaneDevice&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }

TSaneDevice::~TSaneDevice() {
  if (handle_ != nullptr) sane_close(handle_);
}

int TSaneDevice::OptionCount() const {
  SANE_Int count = 0;
  // Option 0's value is the option count, and that count includes option 0 itself; a failed read
  // reports no options.
  if (sane_control_option(handle_, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD) return 0;
  return count;
}

const SANE_Option_Descriptor* TSaneDevice::Descriptor(int option) const {
  return sane_get_option_descriptor(handle_, option);
}

bool TSaneDevice::Active(int option) const {
  const SANE_Option_Descriptor* d = Descriptor(option);
  return d != nullptr && SANE_OPTION_IS_ACTIVE(d->cap);
}

// Returns -1 both for an unknown name and for a matching name that is inactive; it stops at the
// first match.
int TSaneDevice::Find(const char* name) const {
  const int count = OptionCount();
  for (int i = 1; i < count; ++i) {
    const SANE_Option_Descriptor* d = Descriptor(i);
    if (d != nullptr && d->name != nullptr && std::strcmp(d->name, name) == 0)
      return SANE_OPTION_IS_ACTIVE(d->cap) ? i : -1;
  }
  return -1;
}

std::optional<double> TSaneDevice::GetNumber(int option) const {
  const SANE_Option_Descriptor* d = Descriptor(option);
  // Size is in bytes, so an option shorter than one word is refused.
  if (d == nullptr || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED && d->type != SANE_TYPE_BOOL) ||
      d->size < static_cast<SANE_Int>(sizeof(SANE_Word)))
    return std::nullopt;
  // The buffer holds the whole value, because SANE writes d->size bytes; only the first word is
  // returned.
  std::vector<SANE_Word> value(static_cast<size_t>(d->size) / sizeof(SANE_Word));
  if (sane_control_option(handle_, option, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
    return std::nullopt;
  return ToDouble(d, value[0]);
}

bool TSaneDevice::SetNumber(int option, double v, bool* inexact) {
  const SANE_Option_Descriptor* d = Descriptor(option);
  if (d == nullptr || !SANE_OPTION_IS_SETTABLE(d->cap) ||
      (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED && d->type != SANE_TYPE_BOOL))
    return false;
  // Every word of a vector option receives the same value, and at least one word is always sent.
  std::vector<SANE_Word> value(std::max<size_t>(1, static_cast<size_t>(d->size) / sizeof(SANE_Word)),
                               ToWord(d, v));
  SANE_Int info = 0;
  const bool ok = sane_control_option(handle_, option, SANE_ACTION_SET_VALUE, value.data(), &info) == SANE_STATUS_GOOD;
  // Set only when the write succeeded and SANE reports that it adjusted the value; otherwise
  // false.
  if (inexact != nullptr) *inexact = ok && (info & SANE_INFO_INEXACT) != 0;
  return ok;
}

std::optional<std::string> TSaneDevice::GetString(int option) const {
  const SANE_Option_Descriptor* d = Descriptor(option);
  if (d == nullptr || d->type != SANE_TYPE_STRING || d->size <= 0) return std::nullopt;
  // The extra zero byte ends the string even if the backend fills all d->size bytes.
  std::vector<char> value(static_cast<size_t>(d->size) + 1, 0);
  if (sane_control_option(handle_, option, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
    return std::nullopt;
  return std::string(value.data());
}

bool TSaneDevice::SetString(int option, const std::string& v) {
  const SANE_Option_Descriptor* d = Descriptor(option);
  // The text plus its terminating zero must fit in d->size bytes, so a string of exactly d->size
  // characters is refused.
  if (d == nullptr || d->type != SANE_TYPE_STRING || !SANE_OPTION_IS_SETTABLE(d->cap) ||
      v.size() >= static_cast<size_t>(d->size))
    return false;
  // Zero-filled, so the terminator and the unused tail are zero.
  std::vector<char> value(static_cast<size_t>(d->size), 0);
  std::memcpy(value.data(), v.data(), v.size());
  return sane_control_option(handle_, option, SANE_ACTION_SET_VALUE, value.data(), nullptr) == SANE_STATUS_GOOD;
}

std::vector<std::string> TSaneDevice::StringChoices(int option) const {
  std::vector<std::string> out;
  const SANE_Option_Descriptor* d = Descriptor(option);
  if (d != nullptr && d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
    for (const SANE_String_Const* s = d->constraint.string_list; *s != nullptr; ++s) out.emplace_back(*s);
  return out;
}

std::vector<double> TSaneDevice::WordChoices(int option) const {
  std::vector<double> out;
  const SANE_Option_Descriptor* d = Descriptor(option);
  if (d != nullptr && d->constraint_type == SANE_CONSTRAINT_WORD_LIST)
    for (SANE_Int i = 1; i <= d->constraint.word_list[0]; ++i) out.push_back(ToDouble(d, d->constraint.word_list[i]));
  return out;
}

// Leaves min, max and quant untouched unless the option has a range constraint; a quant of 0 means
// no step size.
bool TSaneDevice::Range(int option, double& min, double& max, double& quant) const {
  const SANE_Option_Descriptor* d = Descriptor(option);
  if (d == nullptr || d->constraint_type != SANE_CONSTRAINT_RANGE) return false;
  min = ToDouble(d, d->constraint.range->min);
  max = ToDouble(d, d->constraint.range->max);
  quant = ToDouble(d, d->constraint.range->quant);
  return true;
}

bool TSaneDevice::Press(int option) {
  // A button carries no value, so SET_VALUE is sent with a null buffer.
  return sane_control_option(handle_, option, SANE_ACTION_SET_VALUE, nullptr, nullptr) == SANE_STATUS_GOOD;
}
