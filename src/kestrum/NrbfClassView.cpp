#include "kestrum/NrbfClassView.h"

namespace Kestrum {

NrbfClassView::NrbfClassView(const NrbfGraph& graph, NrbfIndex index, std::string& error)
    : graph_(&graph), index_(index), layout_(graph.LayoutOf(index)), error_(&error) {}

std::optional<NrbfClassView> NrbfClassView::Open(const NrbfGraph& graph, NrbfIndex index,
                                                 std::string_view className, std::string& error) {
  const NrbfClassLayout* layout = graph.LayoutOf(index);
  if (!layout) {
    error = "expected a " + std::string(className) + " object, found no class object";
    return std::nullopt;
  }
  if (layout->name != className) {
    error = "expected a " + std::string(className) + " object, found " + layout->name;
    return std::nullopt;
  }
  return NrbfClassView(graph, index, error);
}

bool NrbfClassView::Fail(std::string_view member, const std::string& what) const {
  *error_ = layout_->name + "." + std::string(member) + " " + what;
  return false;
}

const NrbfValue* NrbfClassView::Member(std::string_view member, NrbfBinaryType binaryType, NrbfPrimitive primitive,
                                       const NrbfMemberType** type) const {
  const int i = layout_->MemberIndex(member);
  if (i < 0) {
    Fail(member, "is missing");
    return nullptr;
  }
  const NrbfMemberType& t = layout_->memberTypes[static_cast<std::size_t>(i)];
  const bool primitiveMatters = binaryType == NrbfBinaryType::Primitive || binaryType == NrbfBinaryType::PrimitiveArray;
  if (t.binaryType != binaryType || (primitiveMatters && t.primitive != primitive)) {
    Fail(member, "is recorded as " + t.Describe());
    return nullptr;
  }
  if (type) *type = &t;
  return &graph_->objects[static_cast<std::size_t>(index_)].values[static_cast<std::size_t>(i)];
}

bool NrbfClassView::Int32(std::string_view member, std::int32_t& out) const {
  const NrbfValue* v = Member(member, NrbfBinaryType::Primitive, NrbfPrimitive::Int32);
  if (!v) return false;
  out = v->AsInt32();
  return true;
}

bool NrbfClassView::Boolean(std::string_view member, bool& out) const {
  const NrbfValue* v = Member(member, NrbfBinaryType::Primitive, NrbfPrimitive::Boolean);
  if (!v) return false;
  out = v->bits != 0;
  return true;
}

bool NrbfClassView::DateTime(std::string_view member, Kestrum::DateTime& out) const {
  const NrbfValue* v = Member(member, NrbfBinaryType::Primitive, NrbfPrimitive::DateTime);
  if (!v) return false;
  out = Kestrum::DateTime{v->bits};
  return true;
}

bool NrbfClassView::Int32Array(std::string_view member, std::optional<std::vector<std::int32_t>>& out) const {
  const NrbfValue* v = Member(member, NrbfBinaryType::PrimitiveArray, NrbfPrimitive::Int32);
  if (!v) return false;
  out.reset();
  if (v->IsNull()) return true;
  if (v->kind != NrbfValue::Kind::Object) return Fail(member, "holds no array");
  const NrbfObject& a = graph_->objects[static_cast<std::size_t>(v->index)];
  const bool singleZeroBased = a.lengths.size() == 1 && (a.lowerBounds.empty() || a.lowerBounds[0] == 0);
  if (a.kind != NrbfObject::Kind::PrimitiveArray || a.elementType.primitive != NrbfPrimitive::Int32 || !singleZeroBased)
    return Fail(member, "refers to no one-dimensional Int32 array");
  std::vector<std::int32_t> values;
  values.reserve(a.values.size());
  for (const NrbfValue& e : a.values) values.push_back(e.AsInt32());
  out = std::move(values);
  return true;
}

bool NrbfClassView::Int32List(std::string_view member, std::optional<List<int>>& out) const {
  const int i = layout_->MemberIndex(member);
  if (i < 0) return Fail(member, "is missing");
  const NrbfMemberType& t = layout_->memberTypes[static_cast<std::size_t>(i)];
  const bool classType = t.binaryType == NrbfBinaryType::SystemClass || t.binaryType == NrbfBinaryType::Class;
  if (!classType || !NrbfIsInt32ListClass(t.className)) return Fail(member, "is recorded as " + t.Describe());
  const NrbfValue& v = graph_->objects[static_cast<std::size_t>(index_)].values[static_cast<std::size_t>(i)];
  out.reset();
  if (v.IsNull()) return true;
  if (v.kind != NrbfValue::Kind::Object) return Fail(member, "holds no list");
  const NrbfClassLayout* listLayout = graph_->LayoutOf(v.index);
  if (!listLayout || !NrbfIsInt32ListClass(listLayout->name)) return Fail(member, "refers to no list of Int32");

  const NrbfClassView list(*graph_, v.index, *error_);
  std::optional<std::vector<std::int32_t>> items;
  std::int32_t size = 0;
  std::int32_t version = 0;
  if (!list.Int32Array("_items", items) || !list.Int32("_size", size) || !list.Int32("_version", version)) return false;
  const std::size_t capacity = items ? items->size() : 0;
  if (size < 0 || static_cast<std::size_t>(size) > capacity) return Fail(member, "has a count outside its array");
  out = List<int>::FromRecord(items ? std::move(*items) : std::vector<std::int32_t>{}, size, version);
  return true;
}

bool NrbfClassView::Class(std::string_view member, std::string_view className,
                          std::optional<NrbfClassView>& out) const {
  const int i = layout_->MemberIndex(member);
  if (i < 0) return Fail(member, "is missing");
  const NrbfMemberType& t = layout_->memberTypes[static_cast<std::size_t>(i)];
  const bool classType = t.binaryType == NrbfBinaryType::SystemClass || t.binaryType == NrbfBinaryType::Class;
  if (!classType || t.className != className) return Fail(member, "is recorded as " + t.Describe());
  const NrbfValue& v = graph_->objects[static_cast<std::size_t>(index_)].values[static_cast<std::size_t>(i)];
  out.reset();
  if (v.IsNull()) return true;
  if (v.kind != NrbfValue::Kind::Object) return Fail(member, "holds no object");
  const NrbfClassLayout* target = graph_->LayoutOf(v.index);
  if (!target || target->name != className)
    return Fail(member, "refers to " + (target ? "a " + target->name : std::string("no class object")));
  out = NrbfClassView(*graph_, v.index, *error_);
  return true;
}

}  // namespace Kestrum
