// The recent-file lists read from the settings (the rest-material models, the
// tool libraries): any items and maximum keep the list's rules — the first
// `maximum` items as given, and after an add the added text first, once, with
// no empty item and no more than the maximum beside it.

#include <algorithm>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/locale/RecentList.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    // The first byte is the maximum; the rest are items separated by zero bytes.
    const uint32_t maximum = data[0] % 12;
    const std::u16string all = fromUTF8(fuzz::text(data + 1, size - 1));
    std::vector<std::u16string> items;
    size_t start = 0;
    for (size_t end = 0; end <= all.size(); ++end) {
        if (end == all.size() || all[end] == u'\0') {
            items.push_back(all.substr(start, end - start));
            start = end + 1;
        }
    }
    std::u16string added = items.back();
    items.pop_back();
    RecentList list(items, maximum);
    const std::vector<std::u16string> kept = list.getItems();
    fuzz::check(kept.size() <= maximum && std::equal(kept.begin(), kept.end(), items.begin()),
                "the list does not keep the first items");
    fuzz::check(list.get(kept.size()).empty(), "an index past the end gave an item");
    list.add(added);
    const std::vector<std::u16string>& now = list.getItems();
    if (added.empty()) {
        fuzz::check(now == kept, "an empty text changed the list");
        return 0;
    }
    fuzz::check(!now.empty() && now.front() == added, "the added text is not first");
    fuzz::check(std::count(now.begin(), now.end(), added) == 1, "the added text is there twice");
    fuzz::check(std::none_of(now.begin(), now.end(), [](const std::u16string& item) { return item.empty(); }),
                "an empty item stayed");
    fuzz::check(now.size() <= std::max<size_t>(maximum, 1), "the list grew past its maximum");
    return 0;
}
