/*
 * Checks the card on its own: its text, its identity, and the counting of values around the cycle
 * from 1 to 12, where 1 follows 12. Value 0 stands for a joker not yet played as a number, and a
 * null bottom card for an empty pile.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/Card.h"

namespace {
Card C(int value, int id = 0) { return Card{id, value, value == 0}; }

// The limit ends the loop for a joker target, whose values never run out.
std::vector<int> Needed(const Card* bottom, const Card& target, size_t limit = 30) {
  std::vector<int> values;
  for (int v : Card::GetNeededValuesBetween(bottom, target)) {
    values.push_back(v);
    if (values.size() >= limit) break;
  }
  return values;
}
}  // namespace

TEST(Card, TextShowsTheValueAndJForAJoker) {
  Card joker = C(0, 3);
  EXPECT_EQ(joker.Text(), "J");
  EXPECT_TRUE(joker.IsJocker());
  // A joker takes on a value when it is laid. IsJocker and the text follow the value, while the
  // jocker flag still tells what the card is.
  joker.value = 3;  // lying third on a discard pile
  EXPECT_EQ(joker.Text(), "3");
  EXPECT_FALSE(joker.IsJocker());
  EXPECT_TRUE(joker.jocker);
  EXPECT_EQ(C(12).Text(), "12");
}

TEST(Card, IdentityGoesById) {
  const Card a{7, 4, false};
  const Card b{7, 9, false};
  const Card other{8, 4, false};
  EXPECT_TRUE(a.Equals(&b));
  EXPECT_TRUE(a.Equals(&a));
  EXPECT_FALSE(a.Equals(&other));
  EXPECT_FALSE(a.Equals(nullptr));
  EXPECT_EQ(a.GetHashCode(), 7);

  CardList list{MakeCard(1, 1, false), MakeCard(7, 4, false), MakeCard(9, 2, false)};
  // b has value 9 and the listed card 4, but both have id 7, which alone decides. The second
  // removal finds nothing and returns false.
  EXPECT_TRUE(ContainsCard(list, b));
  EXPECT_TRUE(RemoveCardFrom(list, b));
  EXPECT_FALSE(ContainsCard(list, a));
  EXPECT_EQ(list.size(), 2u);
  EXPECT_FALSE(RemoveCardFrom(list, b));
}

TEST(Card, ToStringFillsIdAndValue) { EXPECT_EQ((Card{17, 4, false}).ToString(), "[Card: id=17, value=4]"); }

// The distance is the number of cards missing between the two. From 9 to 2 these are 10, 11, 12
// and 1, so 4. Equal values need a full round of 11, an empty pile counts as value 0, and a joker
// on either side gives 0.
TEST(Card, CyclicDistance) {
  struct Case {
    int bottom;  // -1: empty pile
    int top;
    int expected;
  };
  const Case cases[] = {
      {-1, 1, 0}, {-1, 12, 11}, {-1, 0, 0}, {12, 1, 0}, {7, 7, 11}, {9, 2, 4}, {12, 5, 4},
      {0, 5, 0},  {5, 0, 0},    {3, 6, 2},  {6, 5, 10}, {11, 12, 0}, {1, 12, 10},
  };
  for (const Case& c : cases) {
    const Card top = C(c.top);
    const Card bottom = C(c.bottom);
    const Card* b = c.bottom < 0 ? nullptr : &bottom;
    EXPECT_EQ(Card::CyclicDistance(b, top), c.expected) << "bottom " << c.bottom << ", top " << c.top;
    EXPECT_EQ(top.CyclicDistance(b), c.expected);
  }
}

TEST(Card, NeededValuesBetween) {
  struct Case {
    int bottom;  // -1: empty pile
    int target;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {3, 6, {4, 5}}, {-1, 3, {1, 2}}, {12, 4, {1, 2, 3}}, {12, 1, {}}, {5, 6, {}}, {-1, 1, {}},
      {10, 2, {11, 12, 1}}, {6, 6, {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    const Card bottom = C(c.bottom);
    EXPECT_EQ(Needed(c.bottom < 0 ? nullptr : &bottom, C(c.target)), c.expected)
        << "bottom " << c.bottom << ", target " << c.target;
  }
}

// The cycle never reaches value 0, so nothing stops it: 12, then 1 to 12, then 1 again make the 14
// values asked for.
TEST(Card, NeededValuesForAJokerNeverEnd) {
  const Card bottom = C(11);
  const std::vector<int> values = Needed(&bottom, C(0), 14);
  EXPECT_EQ(values, (std::vector<int>{12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1}));
}
