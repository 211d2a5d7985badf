// TComponent: named objects that tell each other when they go away (free notification).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum TOperation : uint8_t { opInsert, opRemove };

class TComponent {
 public:
  explicit TComponent(TComponent* owner = nullptr) : owner_(owner) {}
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }

  // Asks to be told (Notification with opRemove) when other is destroyed; mutual.
  void FreeNotification(TComponent* other);
  void RemoveFreeNotification(TComponent* other);

 protected:
  virtual void Notification(TComponent* component, TOperation operation) {
    (void)component;
    (void)operation;
  }

 private:
  void Unlink(TComponent* other);
  TComponent* owner_;
  std::string name_;
  std::vector<TComponent*> notify_;
};

class TBitmap;

// A picture holder of the toolkit: its bitmap carries the modified mark.
class TImage : public TComponent {
 public:
  explicit TImage(TComponent* owner = nullptr);
  ~TImage() override;
  TBitmap& Picture() { return *picture_; }

 private:
  std::unique_ptr<TBitmap> picture_;
};
