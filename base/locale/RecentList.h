#pragma once
// A most-recently-used list of texts (file paths), most recent first, bounded by
// a maximum. Its users load the items from their settings, add, and store the
// items back.

#include <cstdint>
#include <string>
#include <vector>

class RecentList {
public:
    // Keeps the first `maximum` of the items, in their order.
    RecentList(const std::vector<std::u16string>& items, uint32_t maximum);

    // Puts the text first. An earlier copy of it (compared exactly, with case),
    // empty items and the items beyond the maximum drop out; the added text is
    // always kept, even with a maximum of 0. An empty text changes nothing.
    void add(const std::u16string& text);

    const std::vector<std::u16string>& getItems() const { return items_; }
    // A copy of the item at the index; empty when the index is out of range.
    std::u16string get(size_t index) const;
    uint32_t getMaximum() const { return maximum_; }

private:
    uint32_t maximum_;
    std::vector<std::u16string> items_;
};
