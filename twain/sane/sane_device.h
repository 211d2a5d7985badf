// The SANE library as the bridge uses it: started once per process, its devices listed with
// unique TWAIN product names, one open device with typed access to its options.
#pragma once
#include <sane/sane.h>

#include <optional>
#include <string>
#include <vector>

struct TSaneDeviceInfo {
  std::string Name;         // SANE's device name ("test:0")
  std::string ProductName;  // vendor and model, made unique, at most 33 characters
  std::string Vendor;
  std::string Model;
};

// Devices SANE reports now, in its order. Vendor + model repeated by several devices gets the
// device name added so every product name stays unique.
std::vector<TSaneDeviceInfo> ListSaneDevices();

class TSaneDevice {
 public:
  static std::optional<TSaneDevice> Open(const std::string& name);
  TSaneDevice(TSaneDevice&& other) noexcept;
  TSaneDevice& operator=(TSaneDevice&&) = delete;
  ~TSaneDevice();

  SANE_Handle Handle() const { return handle_; }
  // Option number by name; -1 when the device has no such (active) option.
  int Find(const char* name) const;
  const SANE_Option_Descriptor* Descriptor(int option) const;
  int OptionCount() const;
  bool Active(int option) const;

  // Numbers: SANE_Int as is, SANE_Fixed converted; strings and bools by their own calls.
  std::optional<double> GetNumber(int option) const;
  bool SetNumber(int option, double value, bool* inexact = nullptr);
  std::optional<std::string> GetString(int option) const;
  bool SetString(int option, const std::string& value);
  std::vector<std::string> StringChoices(int option) const;
  // The values a number option takes: a word list, or {min, max, quant} of its range.
  std::vector<double> WordChoices(int option) const;
  bool Range(int option, double& min, double& max, double& quant) const;
  bool Press(int option);  // a button

 private:
  explicit TSaneDevice(SANE_Handle handle) : handle_(handle) {}
  SANE_Handle handle_ = nullptr;
};
