#pragma once

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// One playing card. Cards are shared by reference between the state's lists, undo copies and views;
// two records are the same card when their ids are equal.
struct Card {
  int32_t id = 0;
  int32_t value = 0;  // 1..12, or 0 for a joker that is not lying on a discard pile
  bool jocker = false;

  std::string Text() const;
  bool IsJocker() const { return value == 0; }
  bool Equals(const Card* other) const;
  int32_t GetHashCode() const { return id; }
  std::string ToString() const;

  // This card as the upper card on a pile topped by bottomCard (null: empty pile).
  int CyclicDistance(const Card* bottomCard) const { return CyclicDistance(bottomCard, *this); }
  // Cards still to lay on a pile topped by bottom (null: empty pile) before top fits there, 0..11.
  static int CyclicDistance(const Card* bottom, const Card& top);

  class NeededValues;
  static NeededValues GetNeededValuesBetween(const Card* bottomCard, const Card& toDiscard);
};

using CardPtr = std::shared_ptr<Card>;
using CardList = std::vector<CardPtr>;

// The values a discard pile still needs before a card fits, produced one at a time.
// A joker target is never reached, so the range is then endless: consumers stop on their own.
class Card::NeededValues {
 public:
  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = int;
    using difference_type = std::ptrdiff_t;
    using pointer = const int*;
    using reference = int;

    iterator() = default;
    iterator(int candidate, int target) : candidate_(candidate), target_(target), done_(false) { Normalize(); }
    int operator*() const { return candidate_; }
    iterator& operator++() {
      ++candidate_;
      Normalize();
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const iterator& other) const { return done_ == other.done_ && (done_ || candidate_ == other.candidate_); }

   private:
    void Normalize() {
      if (candidate_ > 12) candidate_ = 1;
      if (candidate_ == target_) done_ = true;
    }
    int candidate_ = 0;
    int target_ = 0;
    bool done_ = true;
  };

  NeededValues(int firstCandidate, int target) : first_(firstCandidate), target_(target) {}
  iterator begin() const { return iterator(first_, target_); }
  iterator end() const { return iterator(); }

 private:
  int first_;
  int target_;
};

CardPtr MakeCard(int32_t id, int32_t value, bool jocker);

// List helpers that go by card identity (id), so that copies of a state match cards across copies.
bool ContainsCard(const CardList& cards, int32_t id);
bool RemoveCardFrom(CardList& cards, int32_t id);  // first occurrence; true when one was removed
inline bool ContainsCard(const CardList& cards, const Card& card) { return ContainsCard(cards, card.id); }
inline bool RemoveCardFrom(CardList& cards, const Card& card) { return RemoveCardFrom(cards, card.id); }
