// Whole documents of every strategy in both units: what is written reads back
// and writes the same text again, every identifier the writer carries comes
// back, and the carried identifiers of each strategy are pinned in a file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "TestPaths.h"
#include "base/CodePage.h"
#include "base/TextConversion.h"
#include "base/xml/DOM.h"
#include "qor/document/ParametersDocument.h"
#include "qor/parameters/Parameters.h"
#include "qor/tests/DocumentTags.h"

namespace {

using enum ParameterID;

bool hasSection(Strategy::Type s) {
    return s <= Strategy::ADAPTIVE_CLEARING || s == Strategy::SWARF || s == Strategy::FACING ||
           s == Strategy::PROJECT || s == Strategy::HYBRID || s == Strategy::PARALLEL_ROUGHING;
}

// How many words the document has for an enumerated identifier; 0 for plain numbers.
int32_t wordCount(ParameterID id, Strategy::Type s) {
    switch (id) {
        case DIRECTION:
            return s == Strategy::HORIZONTAL_CLEARING || s == Strategy::FACING ? 2
                   : s == Strategy::CONTOUR || s == Strategy::POCKET || s == Strategy::ADAPTIVE_CLEARING ||
                           s == Strategy::HYBRID
                       ? 3
                       : 5;
        case SHALLOW_DIRECTION:
            return s == Strategy::HYBRID ? 3 : 5;
        case STEEP_DIRECTION:
        case STEEP_AREAS_SLOPE_CUTTING_MODE:
        case SYNC_MODE:
            return 5;
        case DEPTH_LIMIT_MODE:
        case REST_MATERIAL_ADJUSTMENT_MODE:
        case LINKING_RETRACTION_POLICY:
        case LINKING_CONTAINMENT_MODE:
        case STEPOVER_CORNER_CUTTING_MODE:
        case CUTTING_MODE:
        case GEOMETRY_STL_POLICY:
            return 3;
        case REST_MATERIAL_SOURCE:
        case LINKING_CONTACT_RAMP_POLICY:
        case FACING_CUTTING_MODE:
        case TOOLPATH_ARC_FILTERING_ARC_FITTING_MODE:
            return 4;
        case LINKING_RAMPING_STYLE:
        case RAMPING_STYLE:
        case TOOLPATH_RAPID_FILTERING_POLICY:
            return 6;
        case HOLDER_COLLISION_HOLDER_MODE:
            return 7;
        case SWARF_CUTTING_MODE:
            return 8;
        case SHALLOW_METHOD:
            return 2;
        default:
            return 0;
    }
}

// Another value of the same kind that the document can carry; `step` > 0.
Parameter changed(ParameterID id, const Parameter& p, Strategy::Type s, int32_t step) {
    Parameter result = p;
    switch (p.kind) {
        case Parameter::BOOLEAN:
            result.flag = step % 2 == 1 ? !p.flag : p.flag;
            break;
        case Parameter::INTEGER:
            if (id == SHALLOW_STRATEGY) {
                result.integerValue = (p.integerValue == Strategy::SCALLOP) == (step % 2 == 1)
                                          ? Strategy::PARALLEL
                                          : Strategy::SCALLOP;
            } else if (const int32_t count = wordCount(id, s); count > 0) {
                result.integerValue = ((p.integerValue % count + count) % count + step) % count;
            } else {
                result.integerValue = p.integerValue + step;
            }
            break;
        case Parameter::REAL:
            result.realValue = p.realValue + 0.25 * step;
            break;
        case Parameter::TEXT:
            result.text = p.text + std::u16string(static_cast<size_t>(step), u'x');
            break;
    }
    return result;
}

// The built-in set with every value moved to one that its text form keeps
// exactly: reals of at most six digits, words of the tables, model paths with
// blanks, accents and per-cent signs.
Parameters perturbed(Strategy::Type s, Unit unit, int32_t seed) {
    const Parameters defaults(s, unit);
    Parameters set = defaults;
    for (const auto& [id, p] : defaults.getEntries()) {
        const int32_t number = static_cast<int32_t>(id);
        if (id == STRATEGY) {
            continue;
        }
        Parameter value = p;
        if (p.kind == Parameter::BOOLEAN) {
            value.flag = (number + seed) % 2 == 0 ? !p.flag : p.flag;
        } else if (p.kind == Parameter::REAL) {
            value.realValue = ((number * 37 + seed * 11) % 997 + 1) / 8.0;
        } else if (p.kind == Parameter::TEXT) {
            value.text = u"/data/part " + toText(number) + u" \u00e9 50%.stl";
        } else {
            value = changed(id, p, s, 1 + seed);
        }
        set.replace(id, value);
    }
    return set;
}

// Every value other than in `set`, and other again after a second step.
Parameters poisoned(const Parameters& set, Strategy::Type s, int32_t step) {
    Parameters result = set;
    for (const auto& [id, p] : set.getEntries()) {
        result.replace(id, changed(id, p, s, step));
    }
    result.set<int>(STRATEGY, Strategy::MORPH);
    return result;
}

std::string text(const Parameters& set, Unit unit) {
    return toUTF8(DOM::getXML(createParametersDocument(set, unit)));
}

bool readInto(const std::string& document, Unit unit, Parameters& target) {
    return readParametersFromText(fromUTF8(document), unit, target);
}

// Identifiers written and never read back.
bool writtenOnly(ParameterID id, Strategy::Type s) {
    return (id == STEPOVER_ENABLED && s == Strategy::PARALLEL) || (id == SYNC_MODE && s == Strategy::SWARF);
}

// Without lead-out, the lead-out radii come back as the lead radii.
Parameters withOneWayRules(Parameters set, Strategy::Type s) {
    if (!set.get<bool>(LINKING_LEAD_OUT_ENABLED)) {
        set.set<double>(LINKING_VERTICAL_LEAD_OUT_RADIUS, set.get<double>(LINKING_VERTICAL_LEAD_RADIUS));
        if (s == Strategy::HORIZONTAL_CLEARING) {
            set.set<double>(LINKING_HORIZONTAL_LEAD_OUT_RADIUS,
                            set.get<double>(LINKING_HORIZONTAL_LEAD_RADIUS));
        }
    }
    return set;
}

std::string readGolden(const std::string& name) {
    std::ifstream in(QOR_TEST_DATA "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The line of a list checked by hand that starts with `prefix`; with
// QOR_WRITE_GOLDEN=1 the current line is written into the list instead.
std::string goldenLine(const std::string& name, const std::string& prefix, const std::string& current) {
    std::istringstream in(readGolden(name));
    std::vector<std::string> lines;
    std::string found;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(prefix)) {
            found = line;
            line = current;
        }
        lines.push_back(line);
    }
    if (std::getenv("QOR_WRITE_GOLDEN") != nullptr) {
        if (found.empty()) {
            lines.push_back(current);
        }
        std::ofstream out(QOR_TEST_DATA "/" + name, std::ios::binary);
        for (const std::string& line : lines) {
            out << line << "\n";
        }
        return current;
    }
    return found;
}

std::string label(Strategy::Type s, Unit unit) {
    return "strategy " + std::to_string(s) + (unit == UNIT_INCHES ? " inches" : " millimeters");
}

// One strategy a test, each within the time a test may take under the sanitizers.
class ParametersRoundTripTest : public testing::TestWithParam<Strategy::Type> {};

TEST_P(ParametersRoundTripTest, WriteReadWriteIsAFixpoint) {
    const Strategy::Type s = GetParam();
    for (int32_t seed : {0, 1}) {
        for (Unit unit : {UNIT_INCHES, UNIT_MILLIMETERS}) {
            SCOPED_TRACE(label(s, unit) + " seed " + std::to_string(seed));
            // The built-in set's own document reads.
            Parameters builtIn(s, unit);
            ASSERT_TRUE(readInto(text(Parameters(s, unit), unit), unit, builtIn));
            const Parameters p = perturbed(s, unit, seed);
            const Parameters baseline = poisoned(p, s, 1);
            const std::string written = text(p, unit);
            ASSERT_FALSE(written.empty());

            Parameters q = baseline;
            ASSERT_TRUE(readInto(written, unit, q));
            EXPECT_EQ(hasSection(s) ? s : Strategy::MORPH, q.get<int>(STRATEGY));
            q.set<int>(STRATEGY, s);
            Parameters r = baseline;
            ASSERT_TRUE(readInto(text(q, unit), unit, r));
            r.set<int>(STRATEGY, s);
            EXPECT_EQ(text(q, unit), text(r, unit));

            for (const auto& [id, value] : p.getEntries()) {
                if (writtenOnly(id, s)) {
                    q.replace(id, value);
                }
            }
            EXPECT_EQ(text(withOneWayRules(p, s), unit), text(q, unit));

            // Another unit fails at linking, after the tool was read.
            Parameters other = baseline;
            EXPECT_FALSE(readInto(written, unit == UNIT_INCHES ? UNIT_MILLIMETERS : UNIT_INCHES, other));
            EXPECT_EQ(p.tool.type, other.get<int>(TOOL_TYPE));
        }
    }
}

// Changing one identifier at a time: when the text changes, the identifier is
// carried, and reading the text gives it back. The carried identifiers of each
// strategy are compared with a list checked by hand; set QOR_WRITE_GOLDEN=1 to
// write the current list instead.
TEST_P(ParametersRoundTripTest, EveryCarriedIdentifierReadsBack) {
    const Strategy::Type s = GetParam();
    std::map<Unit, std::set<int32_t>> carried;
    // The two seeds give every presence flag both values.
    for (const auto& [unit, seed] : {std::pair{UNIT_INCHES, 0}, std::pair{UNIT_INCHES, 1},
                                     std::pair{UNIT_MILLIMETERS, 0}, std::pair{UNIT_MILLIMETERS, 1}}) {
        SCOPED_TRACE(label(s, unit) + " seed " + std::to_string(seed));
        const Parameters p = perturbed(s, unit, seed);
        const Parameters baseline = poisoned(poisoned(p, s, 1), s, 1);
        const std::string original = text(p, unit);
        for (const auto& [id, value] : p.getEntries()) {
            if (id == STRATEGY) {
                continue;
            }
            Parameters mutated = p;
            mutated.replace(id, changed(id, value, s, 1));
            const std::string written = text(mutated, unit);
            if (written == original) {
                continue;
            }
            carried[unit].insert(static_cast<int32_t>(id));
            if (writtenOnly(id, s)) {
                continue;
            }
            Parameters target = baseline;
            ASSERT_TRUE(readInto(written, unit, target)) << static_cast<int32_t>(id);
            const Parameters expected = withOneWayRules(mutated, s);
            EXPECT_EQ(expected.getEntries().at(id), target.getEntries().at(id)) << static_cast<int32_t>(id);
        }
    }
    EXPECT_EQ(carried[UNIT_INCHES], carried[UNIT_MILLIMETERS]);
    const std::string prefix = "strategy " + std::to_string(s) + ":";
    std::string line = prefix;
    for (int32_t id : carried[UNIT_MILLIMETERS]) {
        line += " " + std::to_string(id);
    }
    EXPECT_EQ(goldenLine("carried-identifiers.txt", prefix, line), line);
}

INSTANTIATE_TEST_SUITE_P(EveryStrategy, ParametersRoundTripTest, testing::ValuesIn(Strategy::ALL),
                         [](const testing::TestParamInfo<Strategy::Type>& info) {
                             return "Strategy" + std::to_string(info.param);
                         });

std::string goldenText(const std::string& name, const std::string& current) {
    if (std::getenv("QOR_WRITE_GOLDEN") != nullptr) {
        std::ofstream(QOR_TEST_DATA "/" + name, std::ios::binary) << current;
    }
    return readGolden(name);
}

// The elements and attributes of every strategy section in writing order, with
// every conditional attribute and child present, against a list checked by
// hand; set QOR_WRITE_GOLDEN=1 to write the current list instead.
TEST(SectionLayoutTest, WrittenElementsAndAttributesInOrder) {
    std::string layouts;
    for (Strategy::Type s : Strategy::ALL) {
        Parameters set(s, UNIT_MILLIMETERS);
        set.set<bool>(VERTICAL_STOCK_TO_LEAVE_ENABLED, true);
        set.set<bool>(VERTICAL_STOCK_TO_LEAVE_CHECK_ENABLED, true);
        set.set<bool>(LINKING_LEAD_OUT_ENABLED, true);
        set.set<int>(REST_MATERIAL_OPERATION_ID, 5);
        set.set<std::u16string>(REST_MATERIAL_MODEL_URL, u"/m.stl");
        const std::string written = text(set, UNIT_MILLIMETERS);
        const size_t start = written.find("</linking>") + 10;
        const std::string section = written.substr(start, written.find("<geometry") - start);
        if (!hasSection(s)) {
            EXPECT_TRUE(section.empty()) << s;
            continue;
        }
        std::string indent;
        for (const DocumentTag& tag : scanTags(section)) {
            if (tag.closing) {
                indent.resize(indent.size() - 2);
                if (indent.empty()) {
                    break;
                }
                continue;
            }
            layouts += indent + tag.name;
            for (const auto& [attribute, value] : tag.attributes) {
                layouts += " @" + attribute;
            }
            layouts += "\n";
            if (!tag.empty) {
                indent += "  ";
            }
        }
    }
    EXPECT_EQ(goldenText("section-layouts.txt", layouts), layouts);
}

}  // namespace
