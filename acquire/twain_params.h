// TIETWainParams: which source to use, the sources installed, the capability values wanted and
// offered, the acquisition switches and the application's identity texts. Owns the state
// that keeps the source manager loaded between operations.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "acquire/twain_connection.h"
#include "image/ie_containers.h"
#include "twain/protocol/twain.h"

class TComponent;

class TIETWainParams {
 public:
  // multiImageOwner: the owner is a multi-image I/O component (feeder, automatic feed and
  // duplex default to on).
  explicit TIETWainParams(TComponent* owner, bool multiImageOwner = false);
  ~TIETWainParams();
  TIETWainParams(const TIETWainParams&) = delete;
  TIETWainParams& operator=(const TIETWainParams&) = delete;

  TComponent* Owner() const { return owner_; }
  // The window TWAIN operations use as parent: the owner's toolkit window when it has one.
  void* OwnerWindow() const;
  void SetOwnerWindow(void* window) { ownerWindow_ = window; }
  TwainSharedState& SharedState() { return shared_; }

  void SetDefaults();
  void EnsureSourceList();
  void EnsureCapabilities();
  std::string SourceName(int index);
  bool SelectSourceByName(const std::string& name);
  const std::vector<TW_IDENTITY>& SourceList() const { return sources_; }

  int SelectedSourceIndex() const { return selectedSourceIndex_; }
  void SetSelectedSourceIndex(int index);

  // Capability values: read from the source first when its capabilities are not loaded.
  TIEDoubleList& XResolution();
  TIEDoubleList& YResolution();
  TIEDoubleList& XScaling();
  TIEDoubleList& YScaling();
  TIEIntegerList& PixelType();
  TIEDoubleList& Contrast();
  TIEDoubleList& Brightness();
  TIEIntegerList& Orientation();
  TIEIntegerList& StandardSizes();
  int Threshold();
  bool FeederEnabled();
  bool AutoFeed();
  bool DuplexEnabled();
  bool UseAcquireFrame();
  bool Indicators();
  double AcquireFrameEdge(int edge);  // 0 Left, 1 Top, 2 Right, 3 Bottom; any other 0

  void SetThreshold(int v) { threshold_ = v; }
  void SetFeederEnabled(bool v) { feederEnabled_ = v; }
  void SetAutoFeed(bool v) { autoFeed_ = v; }
  void SetDuplexEnabled(bool v) { duplexEnabled_ = v; }
  void SetUseAcquireFrame(bool v) { useAcquireFrame_ = v; }
  void SetIndicators(bool v) { indicators_ = v; }
  void SetAcquireFrameEdge(int edge, double v);

  // Answered directly.
  bool ShowSourceUI() const { return showSourceUI_; }
  void SetShowSourceUI(bool v) { showSourceUI_ = v; }
  bool MemoryTransfer() const { return memoryTransfer_; }
  void SetMemoryTransfer(bool v) { memoryTransfer_ = v; }
  bool UndefinedImageSize() const { return undefinedImageSize_; }
  void SetUndefinedImageSize(bool v) { undefinedImageSize_ = v; }
  double Gamma() const { return gamma_; }
  double PhysicalWidth() const { return physicalWidth_; }
  double PhysicalHeight() const { return physicalHeight_; }
  bool FeederLoaded() const { return feederLoaded_; }
  bool PaperDetectable() const { return paperDetectable_; }
  bool DuplexSupported() const { return duplexSupported_; }
  std::string AppVersionInfo, AppManufacturer, AppProductFamily, AppProductName;

 private:
  friend void ReadCapabilities(TIETWainParams& params, bool negotiateFirst, void* ownerWindow,
                               TwainSharedState& shared);
  TComponent* owner_;
  bool multiImageOwner_;
  void* ownerWindow_ = nullptr;
  bool showSourceUI_ = true;
  std::vector<TW_IDENTITY> sources_;
  int selectedSourceIndex_ = 0;
  bool sourcesListed_ = false;
  bool capabilitiesLoaded_ = false;
  TIEDoubleList xResolution_, yResolution_, xScaling_, yScaling_;
  TIEIntegerList pixelType_;
  double gamma_ = 2.2;
  double physicalHeight_ = 0;
  double physicalWidth_ = 0;
  bool feederEnabled_ = false;
  TIEIntegerList orientation_;
  bool indicators_ = true;
  std::array<double, 4> acquireFrame_{};
  bool memoryTransfer_ = true;
  bool duplexEnabled_ = false;
  bool useAcquireFrame_ = false;
  bool feederLoaded_ = false;
  bool duplexSupported_ = false;
  bool paperDetectable_ = false;
  TIEDoubleList contrast_, brightness_;
  int threshold_ = 128;
  bool undefinedImageSize_ = false;
  TIEIntegerList standardSizes_;
  bool autoFeed_ = false;
  TwainSharedState shared_;
};
