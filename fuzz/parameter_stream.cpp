// Stored parameter streams: any bytes read or fail without harm and never past
// their end; what read, written, reads; and a set once written reads back to
// the same entries and writes the same bytes again. (The first writing may
// change a set: a real under an integer identifier that is integral comes back
// as an integer, as the format has it.)

#include <cmath>
#include <span>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "qor/parameters/ParameterContainer.h"
#include "qor/parameters/ParameterStream.h"

namespace {

// Entries alike, a real that is not a number equal to another such.
bool sameEntries(const ParameterContainer& a, const ParameterContainer& b) {
    if (a.size() != b.size())
        return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        Parameter x = i->second;
        Parameter y = j->second;
        if (std::isnan(x.realValue) && std::isnan(y.realValue))
            x.realValue = y.realValue = 0;
        if (i->first != j->first || !(x == y))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's size, so that a read past its end is caught.
    const std::vector<uint8_t> stream(data, data + size);
    ParameterContainer read;
    readParameterStream(std::span<const uint8_t>(stream), read);

    const std::vector<uint8_t> first = writeParameterStream(read);
    ParameterContainer written;
    fuzz::check(readParameterStream(first, written), "a written stream does not read");

    const std::vector<uint8_t> second = writeParameterStream(written);
    ParameterContainer again;
    fuzz::check(readParameterStream(second, again), "a written stream does not read");
    fuzz::check(sameEntries(written, again), "a written stream reads back to other entries");
    fuzz::check(writeParameterStream(again) == second, "writing and reading is no fixpoint");
    return 0;
}
