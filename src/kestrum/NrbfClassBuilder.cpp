/*
 * Gathers a class object's member names, types and values, then moves them into the graph as one
 * layout and one object. Each typed method turns its argument into an NrbfValue and hands it to
 * Add, which returns the builder so that calls can be chained. Arrays and lists enter the graph
 * before the object that holds them, so they have lower indexes than their owner. Build moves the
 * gathered parts out, so it must be the last call on a builder.
 */
#include "kestrum/NrbfClassBuilder.h"

namespace Kestrum {

NrbfClassBuilder::NrbfClassBuilder(NrbfGraph& graph, std::string className, std::string library) : graph_(graph) {
  layout_.name = std::move(className);
  // Tested before the next line moves library out, as a moved-from string has no dependable
  // content.
  layout_.isSystem = library.empty();
  layout_.library = std::move(library);
}

NrbfClassBuilder& NrbfClassBuilder::Add(std::string member, NrbfMemberType type, NrbfValue value) {
  // The three lists grow together, so position i means the same member in each; NrbfClassView
  // finds values by that position.
  layout_.memberNames.push_back(std::move(member));
  layout_.memberTypes.push_back(std::move(type));
  values_.push_back(value);
  return *this;
}

NrbfClassBuilder& NrbfClassBuilder::Int32(std::string member, std::int32_t value) {
  return Add(std::move(member), NrbfMemberType::Primitive(NrbfPrimitive::Int32), NrbfValue::Int32(value));
}

NrbfClassBuilder& NrbfClassBuilder::Boolean(std::string member, bool value) {
  return Add(std::move(member), NrbfMemberType::Primitive(NrbfPrimitive::Boolean), NrbfValue::Boolean(value));
}

NrbfClassBuilder& NrbfClassBuilder::DateTime(std::string member, Kestrum::DateTime value) {
  return Add(std::move(member), NrbfMemberType::Primitive(NrbfPrimitive::DateTime), NrbfValue::DateTime(value.raw));
}

NrbfClassBuilder& NrbfClassBuilder::Int32Array(std::string member, const std::optional<std::vector<std::int32_t>>& value) {
  // An empty but present array still becomes an object, of length 0; only nullopt is recorded as
  // null.
  const NrbfValue v = value ? NrbfValue::Object(NrbfAddInt32Array(graph_, *value)) : NrbfValue::Null();
  return Add(std::move(member), NrbfMemberType::PrimitiveArray(NrbfPrimitive::Int32), v);
}

NrbfClassBuilder& NrbfClassBuilder::Int32List(std::string member, const List<int>& value) {
  // The list becomes a class object of its own. Items() is the whole backing array, so a list that
  // grew from empty to 5 entries records 8 elements and a _size of 5.
  const NrbfIndex list = NrbfClassBuilder(graph_, std::string(kNrbfInt32ListClass), "")
                             .Int32Array("_items", value.Items())
                             .Int32("_size", value.Count())
                             .Int32("_version", value.Version())
                             .Build();
  return Add(std::move(member), NrbfMemberType::SystemClass(std::string(kNrbfInt32ListClass)), NrbfValue::Object(list));
}

NrbfClassBuilder& NrbfClassBuilder::Class(std::string member, std::string className, std::string library,
                                          NrbfIndex object) {
  const NrbfValue v = object == kNrbfNoObject ? NrbfValue::Null() : NrbfValue::Object(object);
  return Add(std::move(member), NrbfMemberType::Class(std::move(className), std::move(library)), v);
}

NrbfIndex NrbfClassBuilder::Build() {
  NrbfObject o;
  o.kind = NrbfObject::Kind::Class;
  o.layout = graph_.AddLayout(std::move(layout_));
  o.values = std::move(values_);
  return graph_.AddObject(std::move(o));
}

NrbfIndex NrbfAddInt32Array(NrbfGraph& graph, const std::vector<std::int32_t>& values) {
  NrbfObject o;
  o.kind = NrbfObject::Kind::PrimitiveArray;
  o.elementType = NrbfMemberType::Primitive(NrbfPrimitive::Int32);
  // One dimension starting at 0, the shape that NrbfClassView::Int32Array accepts.
  o.lengths = {static_cast<std::int32_t>(values.size())};
  o.lowerBounds = {0};
  o.values.reserve(values.size());
  for (const std::int32_t v : values) o.values.push_back(NrbfValue::Int32(v));
  return graph.AddObject(std::move(o));
}

}  // namespace Kestrum
