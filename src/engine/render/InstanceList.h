#pragma once
#include <cstddef>
#include <iterator>
#include <vector>

namespace engine {

// Keeps every live object of a class in one list, so the renderer walks its drawables
// without searching the scenes. A class joins with `class Foo : ..., public Listed<Foo>`;
// construction and copying add an object, destruction removes it in constant time.
// The order of the list is not stable.
template <class T>
class Listed {
 public:
  // A view of every live T.
  class Range {
   public:
    class iterator {
     public:
      using iterator_category = std::forward_iterator_tag;
      using value_type = T*;
      using difference_type = std::ptrdiff_t;
      using pointer = T* const*;
      using reference = T*;
      explicit iterator(Listed* const* p) : p_(p) {}
      T* operator*() const { return static_cast<T*>(*p_); }
      iterator& operator++() {
        ++p_;
        return *this;
      }
      bool operator!=(const iterator& o) const { return p_ != o.p_; }
      bool operator==(const iterator& o) const { return p_ == o.p_; }

     private:
      Listed* const* p_;
    };
    iterator begin() const { return iterator(list().data()); }
    iterator end() const { return iterator(list().data() + list().size()); }
    size_t size() const { return list().size(); }
    bool empty() const { return list().empty(); }
    T* operator[](size_t i) const { return static_cast<T*>(list()[i]); }
  };
  static Range All() { return {}; }

 protected:
  Listed() { Add(); }
  Listed(const Listed&) { Add(); }
  Listed& operator=(const Listed&) { return *this; }  // membership never changes on assignment
  ~Listed() {
    auto& l = list();
    l[slot_] = l.back();
    l[slot_]->slot_ = slot_;
    l.pop_back();
  }

 private:
  void Add() {
    slot_ = list().size();
    list().push_back(this);
  }
  // Never freed: objects may still be destroyed while static objects are torn down.
  static std::vector<Listed*>& list() {
    static auto* instances = new std::vector<Listed*>;
    return *instances;
  }
  size_t slot_ = 0;
};

}  // namespace engine
