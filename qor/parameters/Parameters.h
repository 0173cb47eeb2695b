#pragma once
// The complete parameter set of one operation: the typed parameters and the
// operation data that lives beside them in the host's operation record (tool,
// coolant, texts, program and sequence numbers, views, misc values). A plain
// value used by one thread at a time; other threads get copies.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "geometry/Matrix3x3.h"
#include "geometry/Unit.h"
#include "geometry/Vector3D.h"
#include "qor/parameters/MiscValues.h"
#include "qor/parameters/ParameterContainer.h"
#include "qor/parameters/Strategy.h"
#include "qor/tools/Coolant.h"
#include "qor/tools/ToolSpecification.h"

class DateTime;
namespace mastercam {
class Operation;
}

class Parameters : public ParameterContainer {
public:
    // Surface source (integer 10018) that reads the surfaces from an external STL file.
    static constexpr int32_t STL_EXTERNAL = 2;
    // The regeneration level from which the NCI is produced.
    static constexpr int32_t GENERATION_NCI = 2;

    // A view of the operation. A non-zero view number names a view of the host
    // document, whose origin and matrix then come from the host; the plane is
    // 1 top, 2 front, 3 back, 4 bottom, 5 right, 6 left, 7 isometric,
    // 8 axonometric, 0 none.
    struct View {
        Vector3D origin;
        uint32_t viewNumber = 0;
        uint32_t planeNumber = 1;
        Matrix3x3 matrix;
    };

    // No entries at all; a millimetre tool.
    Parameters();
    // A new operation's set: the set's own entries, then the built-in defaults
    // of the strategy and unit for every identifier still absent.
    Parameters(Strategy::Type strategy, Unit unit);
    Parameters(const Parameters&) = default;
    Parameters& operator=(const Parameters&) = default;
    // Takes the entries, the tool and the three texts, leaving them empty in the
    // source; every other field is copied.
    Parameters(Parameters&& other) noexcept;
    Parameters& operator=(Parameters&& other) noexcept;

    std::unique_ptr<Parameters> clone() const { return std::make_unique<Parameters>(*this); }

    // Writes every entry of the built-in set of the strategy and unit by its
    // kind, skipping identifiers the set holds unless overwrite is true.
    void addDefaults(Strategy::Type strategy, Unit unit, bool overwrite);

    // For each pair of a percentage of the tool diameter and its length that the
    // set holds both of: length = percent x diameter / 100.
    void updateAbsoluteValues(double diameter);
    // The same for the pairs whose length `given` does not hold: a set read
    // from a document keeps the lengths the document names beside their
    // percentages.
    void updateAbsoluteValues(double diameter, const Parameters& given);

    // Warnings about values that are legal but doubtful, judged in `unit`: the
    // tool's first, each translated. Throws std::out_of_range when an entry a
    // check reads is missing.
    std::vector<std::u16string> validate(Unit unit) const;

    // Copies this set into result and converts the parameters whose meaning
    // changed since the build that wrote the set, appending a translated text to
    // warnings for each change the user should know of. Answers true. Throws
    // std::out_of_range when a version entry, or an entry a conversion needs, is missing.
    bool upgrade(Parameters& result, std::vector<std::u16string>& warnings) const;

    // Sets the surfaces-changed and chains-changed flags from the operation's
    // geometry changed since the last regeneration; both when the operation's
    // link flag differs from the set's, or it was never regenerated (time 0). Throws std::out_of_range
    // without the link-flag entry. `seenInSecond` is what the last
    // regeneration saw of the associations stamped in its own second (the
    // geometry's getAssociationsOfSecond); 0 counts them all as changed.
    void updateGeometryChanges(uint32_t operationId, const DateTime& lastRegeneration,
                               uint64_t seenInSecond = 0);

    // Integer 10018.
    int32_t getSurfaceSource() const;

    // Reads the set stored in a C-hook operation of the host into `out`
    // (upgraded, then completed with the built-in defaults of its strategy and
    // unit) with the operation fields the record keeps beside it; upgrade
    // warnings are appended. False when the operation holds no set that can be
    // read; `out` then holds only the version entries the stored set names
    // (none when nothing was read).
    static bool loadFromOperation(uint32_t id, Parameters& out, std::vector<std::u16string>& warnings);

    // The set of a new operation of the strategy: the stored defaults of the
    // strategy in the document unit, titled with the strategy and the time,
    // with the document's active planes as views, completed as below.
    static Parameters initializeOperation(uint32_t operationId, Strategy::Type strategy);
    // A copy of the set for a newly created operation: version stamped, the
    // operation's identifier and NCI file name, and the tool the host's library
    // gives the operation (which also selects it).
    static Parameters initializeOperation(uint32_t operationId, const Parameters& set);
    // Writes the set and its operation fields into the operation, the
    // parameter stream only when storeStream is set (a stream too large for the
    // record throws, leaving the stored one). False for an empty handle.
    static bool exportToOperation(mastercam::Operation operation, const Parameters& set, bool storeStream);
    // Writes the product's version numbers into the set.
    static void stampVersion(Parameters& set);

    // The default tool of a unit: a 8 mm (0.32 in) bull nose end mill with a
    // 4 mm corner, 25 mm flutes, 40 mm shoulder and 50 mm body.
    static ToolSpecification createTool(Unit unit);

    Coolant coolant;
    ToolSpecification tool;
    uint32_t toolSlot = 0;  // the host's slot of the tool, 0 for none
    std::u16string nciFileName;
    std::u16string title;
    std::u16string comment;
    uint32_t programNumber = 0;
    uint32_t sequenceStart = 0;
    uint32_t sequenceIncrement = 0;
    bool batch = false;
    // A second on/off option of the host's operation record, handed back unchanged.
    bool secondOption = true;
    View workView;
    View toolView;
    View constructionView;
    int32_t workOffset = -1;  // none
    MiscValues miscValues;

private:
    void updateLengths(double diameter, const Parameters* given);
    void takeOperationFields(Parameters& other);
    void setOperationDefaults();
};

// The numbers a new set takes from the host while it holds them (inside a hook
// call): its current program and sequence numbers and misc values. The host
// binding installs the source; without one a new set starts at zero.
struct HostOperationNumbers {
    uint32_t programNumber = 0;
    uint32_t sequenceStart = 0;
    uint32_t sequenceIncrement = 0;
    MiscValues miscValues;
};
using HostOperationNumbersSource = std::optional<HostOperationNumbers> (*)();
void setHostOperationNumbersSource(HostOperationNumbersSource source);

// A copy of the set with the conversions of its strategy for sets of version
// 20.0.0 up to build 32598. Throws std::out_of_range without a strategy entry.
Parameters upgradeStrategyParameters(const Parameters& parameters);
