/*
 * Runs convertKernelText over a table of texts and compares the whole result, so both the
 * rewritten lengths and the text around them are checked.
 */
#include <gtest/gtest.h>

#include "qor/regeneration/job/KernelText.h"

namespace {

struct KernelTextCase {
    const char* text;
    // Index 0 gives inches with three decimals and a quote mark, 1 gives millimetres with two.
    int32_t unitIndex;
    const char* expected;
};

TEST(KernelTextTest, LengthsAreConvertedIntoTheDocumentUnit) {
    // Inch rows divide by 25.4: -1.5 / 25.4 = -0.05906 becomes -0.059. A minus is kept and a plus
    // dropped, and digits may be missing on either side of the point. In "1.2.3mm" the length is
    // 2.3mm, so the leading "1." stays.
    const KernelTextCase cases[] = {
        {"Stock 2.54mm left", 0, "Stock 0.100\" left"},
        {"Stock 2.54mm left", 1, "Stock 2.54mm left"},
        {".5mm", 1, "0.50mm"},
        {"-1.5mm", 0, "-0.059\""},
        {"+25.4mm", 0, "1.000\""},
        {"3.mm", 1, "3.00mm"},
        {"No length in here, 12 mmm", 0, "No length in here, 12 mmm"},
        {"", 0, ""},
        // Each length from its own value.
        {"Gap 25.4mm, step 2.54mm, depth 0mm.", 0, "Gap 1.000\", step 0.100\", depth 0.000\"."},
        {"1mm2mm", 1, "1.00mm2.00mm"},
        {"-.5mm", 0, "-0.020\""},
        // The leftmost length that ends in "mm".
        {"1.2.3mm", 1, "1.2.30mm"},
        // Beyond a double: left as it stands.
        {"1"
         "000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "000000000000000000000000000000000000000000000000000000000000000000000000000000000000mm",
         1,
         "1"
         "000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "000000000000000000000000000000000000000000000000000000000000000000000000000000000000mm"},
    };
    for (const KernelTextCase& c : cases) {
        // The text and index are printed because all rows share this one expectation.
        EXPECT_EQ(convertKernelText(c.text, c.unitIndex), c.expected) << c.text << " / " << c.unitIndex;
    }
}

}  // namespace
