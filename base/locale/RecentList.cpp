/*
 * Keeps a bounded list of texts with the newest first, rebuilding it on each addition.
 */
#include "base/locale/RecentList.h"

#include <algorithm>

// Duplicates and empty items are kept here; the next add drops them.
RecentList::RecentList(const std::vector<std::u16string>& items, uint32_t maximum)
    : maximum_(maximum),
      items_(items.begin(),
             items.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(items.size(), maximum))) {}

void RecentList::add(const std::u16string& text) {
    if (text.empty()) {
        return;
    }
    std::vector<std::u16string> fresh;
    fresh.push_back(text);
    // With maximum 3 and the items a, b, c, adding c gives c, a, b.
    for (const auto& item : items_) {
        if (fresh.size() >= maximum_) {
            break;
        }
        if (item.empty() || std::find(fresh.begin(), fresh.end(), item) != fresh.end()) {
            continue;
        }
        fresh.push_back(item);
    }
    // Replaced only now, because text may refer to an element of items_.
    items_ = std::move(fresh);
}

std::u16string RecentList::get(size_t index) const {
    return index < items_.size() ? items_[index] : std::u16string();
}
