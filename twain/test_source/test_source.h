// The scriptable test source: pages, capabilities, failures and events as its script says.
#pragma once
#include <cstdio>
#include <memory>

#include "twain/source/data_source.h"
#include "twain/test_source/test_script.h"

class TTestSource : public TDataSource {
 public:
  TTestSource(const TW_IDENTITY& identity, TTestScript script);
  ~TTestSource() override;

 protected:
  TW_UINT16 Enable(bool showUI) override;
  std::shared_ptr<TPageBuffer> NextPage() override;
  TW_UINT16 PendingCount() override;
  void DiscardPages() override;
  void BatchEnded() override;
  TW_UINT32 PreferredBuffer() const override { return script_.Buffer; }
  TW_UINT16 Screen(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) override;

 private:
  void PutDefaultCaps();
  std::shared_ptr<TPageBuffer> StartPage(int index);
  void Produce(TW_UINT16 dat, TW_MEMREF data);
  void Log(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

  TTestScript script_;
  int page_ = -1;  // index of the current page
  int produced_ = 0;  // rows of an unknown-length page handed over so far
  std::shared_ptr<TPageBuffer> buffer_;
  bool closeRequested_ = false;
  FILE* log_ = nullptr;
};
