// Small general containers: typed value lists with change marks (TWAIN capabilities,
// processing routines), a growable byte buffer and a set of 32-bit values.
#pragma once
#include <cstdint>
#include <vector>

// Change marks of a TIEList (bits of Changed()).
enum TIEListChange : uint8_t {
  ielItems = 1,         // values added, removed or replaced
  ielRange = 2,         // minimum, maximum or step set
  ielCurrentValue = 4,  // current value set
};

// A list of fixed-size items compared byte-wise.
class TIEList {
 public:
  explicit TIEList(int itemSize);
  virtual ~TIEList();
  TIEList(const TIEList&) = delete;
  TIEList& operator=(const TIEList&) = delete;

  int Count() const { return count_; }
  int ItemSize() const { return itemsize_; }
  uint8_t Changed() const { return changed_; }
  void SetChanged(uint8_t marks) { changed_ = marks; }

  // n items; the first min(Count, n) are kept, new ones are zero.
  virtual void SetCount(int n);
  // Ignored outside 0..Count-1.
  virtual void Delete(int index);
  // No items, no marks.
  virtual void Clear();
  // Count, item size, marks and items.
  virtual void Assign(const TIEList& source);

  // First index whose bytes equal item's, -1 when absent.
  int IndexOf(const void* item) const;
  // Appends a copy of item; answers its index.
  int Add(const void* item);
  // Null outside 0..Count-1.
  void* ItemPtr(int index);
  const void* ItemPtr(int index) const;
  // Ignored outside 0..Count-1.
  void SetItem(int index, const void* item);

 protected:
  void Mark(uint8_t marks) { changed_ |= marks; }

 private:
  int count_ = 0;
  int itemsize_ = 0;
  std::vector<uint8_t> items_;
  uint8_t changed_ = 0;
};

// Items, range (minimum, maximum, step) and current value of one numeric type.
template <class T>
class TIEValueList : public TIEList {
 public:
  TIEValueList() : TIEList(sizeof(T)) {}

  // Zero for an index outside 0..Count-1.
  T Items(int index) const {
    const void* p = ItemPtr(index);
    return p ? *static_cast<const T*>(p) : T{};
  }
  void SetItems(int index, T value) { SetItem(index, &value); }
  int Add(T value) { return TIEList::Add(&value); }
  int IndexOf(T value) const { return TIEList::IndexOf(&value); }

  T MinValue() const { return min_; }
  T MaxValue() const { return max_; }
  T StepSize() const { return step_; }
  T CurrentValue() const { return current_; }
  void SetMinValue(T v) { min_ = v; Mark(ielRange); }
  void SetMaxValue(T v) { max_ = v; Mark(ielRange); }
  void SetStepSize(T v) { step_ = v; Mark(ielRange); }
  void SetCurrentValue(T v) { current_ = v; Mark(ielCurrentValue); }

  void Clear() override {
    TIEList::Clear();
    min_ = max_ = step_ = current_ = T{};
  }
  void Assign(const TIEList& source) override {
    TIEList::Assign(source);
    if (const auto* s = dynamic_cast<const TIEValueList<T>*>(&source)) {
      min_ = s->min_;
      max_ = s->max_;
      step_ = s->step_;
      current_ = s->current_;
    }
  }

 private:
  T min_{}, max_{}, step_{}, current_{};
};

class TIEIntegerList : public TIEValueList<int32_t> {};
class TIEDoubleList : public TIEValueList<double> {};

// Items of a size chosen at creation.
class TIERecordList : public TIEList {
 public:
  explicit TIERecordList(int itemSize) : TIEList(itemSize) {}
};

// A growable byte buffer that grows and shrinks in steps of 8192 bytes.
class TIEByteArray {
 public:
  static constexpr int kStep = 8192;
  TIEByteArray();

  int Size() const { return size_; }
  int Capacity() const { return static_cast<int>(buffer_.size()); }
  void SetSize(int n);
  void AddByte(uint8_t b);
  uint8_t* Data() { return buffer_.data(); }
  const uint8_t* Data() const { return buffer_.data(); }

 private:
  void Reallocate(int capacity, int keep);
  int size_ = 0;
  std::vector<uint8_t> buffer_;
};

// A set of 32-bit values in 2^k hashed slots, each holding one value or a chain.
class THash1 {
 public:
  // k is kept within 0..kMaxBits.
  static constexpr int kMaxBits = 24;
  explicit THash1(int k);

  // False when value is already present; otherwise stores it and answers true.
  bool Add(uint32_t value);
  int Count() const { return count_; }

 private:
  enum : uint8_t { hsEmpty = 0, hsOne = 1, hsChain = 2 };
  struct TCell {
    uint32_t value;
    int32_t next;  // index into cells_, -1 at the end
  };
  uint32_t mask_ = 0;
  std::vector<uint8_t> state_;
  std::vector<uint32_t> slot_;  // the value (hsOne) or the chain's first cell (hsChain)
  std::vector<TCell> cells_;
  int count_ = 0;
};
