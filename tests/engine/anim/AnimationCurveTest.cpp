/*
 * Checks curve evaluation against values worked out by hand, and the editing of keys. Evaluation
 * is cubic Hermite interpolation between the two keys around a time, with the end values held
 * outside the range. Keys are written as time, value, in tangent, out tangent.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/anim/AnimationCurve.h"

using engine::AnimationCurve;
using engine::Keyframe;

namespace {

// With flat tangents a segment follows 3u² − 2u³, where u is the fraction of the segment passed.
// At u = 0.25 that is 0.1875 − 0.03125 = 0.15625. For 10 to 20 over 2 units, time 1.5 gives u =
// 0.75 and 10 + 10 · 0.84375 = 18.4375.
TEST(AnimationCurveEvaluateTest, MatchesHermiteValuesAndHoldsTheEnds) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    AnimationCurve curve;
    float time;
    float expected;
    const char* what;
  } cases[] = {
      {AnimationCurve::Linear(0, 0, 2, 4), 0.5f, 1.0f, "a linear curve is a straight line"},
      {AnimationCurve::Linear(0, 0, 2, 4), 1.5f, 3.0f, "a linear curve is a straight line"},
      {AnimationCurve::EaseInOut(0, 0, 1, 1), 0.25f, 0.15625f, "ease in-out is smoothstep: 3t² − 2t³"},
      {AnimationCurve::EaseInOut(0, 0, 1, 1), 0.5f, 0.5f, "ease in-out passes the middle at half time"},
      {AnimationCurve::EaseInOut(0, 10, 2, 20), 1.5f, 18.4375f, "ease in-out scales to any range"},
      // Out tangent 1 at (0, 0) and in tangent −1 at (1, 0): h10 + h11·(−1) at ½ = ⅛ + ⅛.
      {AnimationCurve({{0, 0, 0, 1}, {1, 0, -1, 0}}), 0.5f, 0.25f, "tangents bend the curve between equal keys"},
      // Tangents are slopes per unit of time: over a segment of length 2 they count twice.
      {AnimationCurve({{0, 0, 0, 1}, {2, 0, -1, 0}}), 1.0f, 0.5f, "tangents scale with the segment length"},
      {AnimationCurve({{0, 1, 0, 0}, {1, 3, 0, 0}, {3, -1, 0, 0}}), 2.0f, 1.0f, "the segment holding the time is used"},
      {AnimationCurve({{0, 2, 0, inf}, {1, 5, 0, 0}}), 0.9f, 2.0f, "an infinite tangent holds the value (a step)"},
      {AnimationCurve::Linear(0, 0, 1, 1), -3.0f, 0.0f, "before the first key the first value holds"},
      {AnimationCurve::Linear(0, 0, 1, 1), 7.0f, 1.0f, "after the last key the last value holds"},
      {AnimationCurve::Linear(0, 0, 1, 1), 1.0f, 1.0f, "the last key gives exactly its value"},
      {AnimationCurve({{2, 7, 0, 0}}), 0.0f, 7.0f, "a single key is a constant"},
      {AnimationCurve(), 0.5f, 0.0f, "a curve without keys gives 0"},
      {AnimationCurve({{1, 1, 0, 0}, {0, 0, 0, 0}}), 0.5f, 0.5f, "keys are sorted by time"},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-5f) << c.what << " (t = " << c.time << ")";
}

TEST(AnimationCurveKeysTest, AddKeyKeepsTimeOrderAndRefusesDuplicates) {
  AnimationCurve curve = AnimationCurve::Linear(0, 0, 1, 1);
  EXPECT_EQ(curve.AddKey({0.5f, 2, 0, 0}), 1) << "a key between two others goes between them";
  // The refused key carries a different value, 9, so the next check also shows that it did not
  // replace the first.
  EXPECT_EQ(curve.AddKey({0.5f, 9, 0, 0}), -1) << "a second key at the same time is refused";
  EXPECT_NEAR(curve.Evaluate(0.5f), 2.0f, 1e-6f) << "the curve passes through the added key";
  // Index 1 is the position AddKey returned; positions follow time order.
  curve.RemoveKey(1);
  EXPECT_EQ(curve.length(), 2);
  // The line comes back only if adding and removing the middle key left the tangents of the end
  // keys alone.
  EXPECT_NEAR(curve.Evaluate(0.5f), 0.5f, 1e-6f) << "removing the key restores the line";
}

}  // namespace
