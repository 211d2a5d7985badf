// The SANE bridge: one SANE device as a TWAIN data source.
#pragma once
#include <memory>

#include "twain/sane/sane_device.h"
#include "twain/sane/sane_reader.h"
#include "twain/source/data_source.h"
#include "twain/source/pumping_wait.h"

class TSaneOptionsDialog;

class TSaneSource : public TDataSource {
 public:
  TSaneSource(const TW_IDENTITY& identity, TSaneDevice device);
  ~TSaneSource() override;

 protected:
  TW_UINT16 Enable(bool showUI) override;
  void Disable() override;
  std::shared_ptr<TPageBuffer> NextPage() override;
  void DiscardPages() override;
  TW_UINT32 PreferredBuffer() const override { return 512 * 1024; }
  TW_UINT16 Layout(TW_UINT16 msg, TW_IMAGELAYOUT& layout) override;

 private:
  bool Feeding() const;
  void Scan();  // asks the worker for a page; it is announced when it starts
  TPageFormat BaseFormat() const;

  TSaneDevice device_;
  std::unique_ptr<TSaneReader> reader_;
  std::unique_ptr<TSaneOptionsDialog> dialog_;
  TPumpingSignal started_;  // a further feeder page started, or the feeder is empty
};
