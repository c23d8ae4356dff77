#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

namespace Kestrum {

// A growable list with the capacity and change-counter rules of the runtime's generic
// list: the first Add on an empty list makes room for 4, every further growth doubles,
// and every Add or Clear counts one change. The save file records the backing array
// (capacity long), the count and the change counter, so keeping these rules keeps the
// written bytes equal to those the runtime writes for the same history.
template <class T>
class List {
 public:
  List() = default;
  // An empty list with room for `capacity` entries (negative counts as 0).
  explicit List(int capacity) : _items(static_cast<std::size_t>(std::max(capacity, 0))) {}

  // A list as recorded: `items` is the backing array, the first `size` entries are the
  // list. The caller guarantees 0 <= size <= items.size().
  static List FromRecord(std::vector<T> items, int size, int version) {
    List l;
    l._items = std::move(items);
    l._size = size;
    l._version = version;
    return l;
  }

  int Count() const { return _size; }
  int Capacity() const { return static_cast<int>(_items.size()); }
  // Changes counted so far (recorded in the save file, read by nothing).
  int Version() const { return _version; }
  // The backing array, Capacity() long; entries past Count() are default values.
  const std::vector<T>& Items() const { return _items; }

  const T& operator[](int i) const { return _items[static_cast<std::size_t>(i)]; }
  T& operator[](int i) { return _items[static_cast<std::size_t>(i)]; }
  const T* begin() const { return _items.data(); }
  const T* end() const { return _items.data() + _size; }

  void Add(const T& value) {
    if (_size == Capacity()) Grow(_size + 1);
    _items[static_cast<std::size_t>(_size++)] = value;
    ++_version;
  }

  void Clear() {
    std::fill(_items.begin(), _items.begin() + _size, T{});
    _size = 0;
    ++_version;
  }

  bool Contains(const T& value) const { return std::find(begin(), end(), value) != end(); }

  bool operator==(const List& o) const {
    return std::equal(begin(), end(), o.begin(), o.end());
  }

 private:
  void Grow(int minimum) {
    int capacity = _items.empty() ? 4 : Capacity() * 2;
    capacity = std::max(capacity, minimum);
    _items.resize(static_cast<std::size_t>(capacity));
  }

  std::vector<T> _items;
  int _size = 0;
  int _version = 0;
};

}  // namespace Kestrum
