/*
 * Keeps the host's shared variables, the document unit, the host version and the set of milling
 * types in one host area. globals() hands out a reference straight into that area without a
 * HostLock, while the unit, version and milling calls lock for each access. Saving writes most of
 * this state to a part file section, and loading takes it back key by key, so a setting whose key
 * is absent keeps its value. The chord deviations, the solids switch and the milling types are not
 * saved.
 */
#include "standins/mastercam/Globals.h"

#include <cstring>
#include <set>
#include <string>

#include "standins/mastercam/GlobalsControl.h"
#include "standins/mastercam/Host.h"
#include "standins/mastercam/PartFile.h"

namespace mastercam {

namespace {

// Both ends count: by default op_is_milling answers 1 for type 30 and 0 for 31.
std::set<int> defaultMillingTypes() {
    std::set<int> types;
    for (int type = 1; type <= 30; ++type) {
        types.insert(type);
    }
    return types;
}

class GlobalsArea final : public HostArea {
public:
    GlobalsArea() {
        // Clears everything first, so the prefix starts empty and the misc values at 0; the
        // assignments after it set the defaults that differ from zero.
        std::memset(&globals, 0, sizeof globals);
        globals.program_number = 1;
        globals.seq_num = 100;
        globals.seq_num_inc = 2;
        globals.display_tool = 1;
        globals.display_toolpath = 1;
        // A configuration for fine work; it belongs to the installation, not
        // to a part file, so it is neither saved nor loaded with one.
        globals.curve_chord_dev = 0.001;
        globals.surf_step_chord_dev = 0.001;
        std::memset(&version, 0, sizeof version);
        version.major = 24;
    }

    void save(PartFileSection& out) const override;
    void load(const PartFileSection& in, Host& host) override;

    host_globals globals;
    control::DocumentUnit unit = control::DocumentUnit::METRIC;
    version_header version;
    std::set<int> millingTypes = defaultMillingTypes();
};

MCHOST_REGISTER_AREA(GlobalsArea, "globals", 0)

GlobalsArea& area() { return Host::current().area<GlobalsArea>(); }

// These words are the file format: GlobalsArea::load compares against the same three, so a change
// here must be made there too. NEITHER falls to the default and is saved as "none".
const char* unitName(control::DocumentUnit unit) {
    switch (unit) {
        case control::DocumentUnit::ENGLISH:
            return "inch";
        case control::DocumentUnit::METRIC:
            return "millimetre";
        default:
            return "none";
    }
}

void GlobalsArea::save(PartFileSection& out) const {
    out.putText("chook prefix", utf16ToUtf8(globals.chook_prefix, std::size(globals.chook_prefix)));
    out.put("program number", globals.program_number);
    out.put("sequence start", globals.seq_num);
    out.put("sequence increment", globals.seq_num_inc);
    picojson::array integers;
    picojson::array reals;
    // Entry 0 is written too, although the current values start at entry 1, so positions in the
    // file match array indexes and load can insist on exactly 11.
    for (int i = 0; i < 11; ++i) {
        // Widened because picojson holds integers as int64_t, the type load asks for.
        integers.emplace_back(int64_t{globals.misc_integers[i]});
        reals.emplace_back(globals.misc_reals[i]);
    }
    out.object()["misc integers"] = picojson::value(integers);
    out.object()["misc reals"] = picojson::value(reals);
    // Only the value 1 counts as on; a flag holding 2 is saved as false and loads as 0.
    out.putBool("display tool", globals.display_tool == 1);
    out.putBool("display toolpath", globals.display_toolpath == 1);
    out.putText("unit", unitName(unit));
    out.put("version major", version.major);
    out.put("version minor", version.minor);
    out.put("version release", version.release);
}

// Compares at 64 bits, before the caller narrows the result. A sequence start of 70000 is thus
// refused instead of wrapping to 4464 in an int16_t.
int64_t checkedInteger(const PartFileSection& in, const std::string& key, int64_t low, int64_t high) {
    int64_t value = in.getInteger(key);
    if (value < low || value > high) {
        in.fail("\"" + key + "\" is out of range");
    }
    return value;
}

void GlobalsArea::load(const PartFileSection& in, Host&) {
    if (in.has("chook prefix")) {
        std::u16string prefix = utf8ToUtf16(in.getText("chook prefix"));
        // The array has 520 elements and one is kept for the terminating zero, hence 519
        // characters at most.
        if (prefix.size() >= std::size(globals.chook_prefix)) {
            in.fail("\"chook prefix\" is longer than 519 characters");
        }
        std::memcpy(globals.chook_prefix, prefix.data(), prefix.size() * sizeof(char16_t));
    }
    if (in.has("program number")) {
        globals.program_number =
            static_cast<int32_t>(checkedInteger(in, "program number", INT32_MIN, INT32_MAX));
    }
    if (in.has("sequence start")) {
        globals.seq_num = static_cast<int16_t>(checkedInteger(in, "sequence start", INT16_MIN, INT16_MAX));
    }
    if (in.has("sequence increment")) {
        globals.seq_num_inc =
            static_cast<int16_t>(checkedInteger(in, "sequence increment", INT16_MIN, INT16_MAX));
    }
    for (const char* key : {"misc integers", "misc reals"}) {
        if (!in.has(key)) {
            continue;
        }
        const picojson::value& value = in.object().at(key);
        if (!value.is<picojson::array>() || value.get<picojson::array>().size() != 11) {
            in.fail(std::string("\"") + key + "\" is not a list of 11 numbers");
        }
        const picojson::array& array = value.get<picojson::array>();
        for (size_t i = 0; i < 11; ++i) {
            // Index 5 is the first letter after "misc ", 'i' for the integers and 'r' for the
            // reals. A new key in this loop has to keep to that pattern.
            bool integers = key[5] == 'i';
            // picojson also lets a whole number pass as a double, so 2 is accepted among the
            // reals, while 2.5 among the integers is refused.
            if (integers ? !array[i].is<int64_t>() : !array[i].is<double>()) {
                in.fail(std::string("\"") + key + "\" is not a list of 11 numbers");
            }
            if (integers) {
                int64_t number = array[i].get<int64_t>();
                if (number < INT32_MIN || number > INT32_MAX) {
                    in.fail(std::string("\"") + key + "\" is out of range");
                }
                globals.misc_integers[i] = static_cast<int32_t>(number);
            } else {
                globals.misc_reals[i] = array[i].get<double>();
            }
        }
    }
    if (in.has("display tool")) {
        globals.display_tool = in.getBool("display tool") ? 1 : 0;
    }
    if (in.has("display toolpath")) {
        globals.display_toolpath = in.getBool("display toolpath") ? 1 : 0;
    }
    if (in.has("unit")) {
        std::string name = in.getText("unit");
        if (name == "inch") {
            unit = control::DocumentUnit::ENGLISH;
        } else if (name == "millimetre") {
            unit = control::DocumentUnit::METRIC;
        } else if (name == "none") {
            unit = control::DocumentUnit::NEITHER;
        } else {
            in.fail("\"unit\" is not inch, millimetre or none");
        }
    }
    // The major number stands for all three: save writes them together, so minor and release are
    // read whenever it is present.
    if (in.has("version major")) {
        version.major = static_cast<uint8_t>(checkedInteger(in, "version major", 0, 255));
        version.minor = static_cast<uint8_t>(checkedInteger(in, "version minor", 0, 255));
        version.release = static_cast<uint8_t>(checkedInteger(in, "version release", 0, 255));
    }
}

}  // namespace

// Writes through this reference change the host's state at once, and later calls and saves see
// them.
host_globals& globals() { return area().globals; }

// Not the opposite of IsEnglish: for a document with unit NEITHER both answer false.
bool IsMetric() {
    HostLock host;
    return host->area<GlobalsArea>().unit == control::DocumentUnit::METRIC;
}

bool IsEnglish() {
    HostLock host;
    return host->area<GlobalsArea>().unit == control::DocumentUnit::ENGLISH;
}

// Answers a copy, so a caller's version does not follow a later setVersion.
version_header current_version() {
    HostLock host;
    return host->area<GlobalsArea>().version;
}

int op_is_milling(int type) {
    HostLock host;
    return host->area<GlobalsArea>().millingTypes.count(type) != 0 ? 1 : 0;
}

namespace control {

void setDocumentUnit(DocumentUnit unit) {
    HostLock host;
    host->area<GlobalsArea>().unit = unit;
}

// Sets these three fields only; whatever else the header holds stays as it was.
void setVersion(uint8_t major, uint8_t minor, uint8_t release) {
    HostLock host;
    version_header& version = host->area<GlobalsArea>().version;
    version.major = major;
    version.minor = minor;
    version.release = release;
}

// Replaces the set instead of adding to it: after passing {16}, op_is_milling(1) answers 0, and an
// empty set makes it answer 0 for every type.
void setMillingTypes(const std::set<int>& types) {
    HostLock host;
    host->area<GlobalsArea>().millingTypes = types;
}

}  // namespace control

}  // namespace mastercam
