#pragma once
// The parameters of an operation as builds before the parameter text kept them:
// one value per field, block by block, filled by the stored-record reader and
// converted into a parameter set. An in-memory value, never written back.
//
// Lengths are in the record's unit. Every block is built for a unit: an inch
// block divides each length default by 25 (not 25.4), so 10 mm becomes 0.4 in;
// angles, percentages, counts and ratios keep their value. A field no
// constructor sets starts at zero.

#include <cstdint>
#include <string>
#include <vector>

#include "qor/legacy/LegacyToolSlot.h"
#include "qor/parameters/MiscValues.h"
#include "qor/parameters/Parameters.h"
#include "qor/parameters/ValidationResult.h"

// A length default in the record's unit.
constexpr double legacyLength(double millimetres, bool metric) {
    return metric ? millimetres : millimetres / 25.0;
}

struct LegacyRecordHeader {
    int32_t versionWord = 0;  // not converted
    int32_t major;
    int32_t minor;
    uint32_t micro;
    uint32_t build;
    uint32_t legacyInt10011 = 0;
    int64_t creationTime;  // microseconds (DateTime); its low 32 bits are converted
    uint32_t legacyInt10013 = 0;
    int32_t spare = 0;  // not converted
    uint32_t codePage;

    // This build's version, the clock's time and the process's code page.
    LegacyRecordHeader();
};

struct LegacyGeometrySettings {
    int32_t spare = 0;  // not converted
    std::u16string sourceUrl;
    int32_t stlPolicy = 0;
    bool boundariesSilhouette = false;
    bool boundariesFollowContainment = false;
    double toleranceRatio = 0.5;
    bool toolpathCompensation = true;  // also feeds identifier 64

    explicit LegacyGeometrySettings(bool metric);
};

struct LegacyFilteringSettings {
    bool filletApply = false;
    double filletDiameter;
    double filletCornerRadius;
    double filletTaperAngle = 0;
    double filletFluteLength;
    bool arcCreateXY = false;
    bool arcCreateXZ = false;
    bool arcCreateYZ = false;
    bool arcCreateHelical = false;
    double arcMinimumRadius;
    double arcMaximumRadius;
    double arcMinimumChordLength;
    double arcTolerance;
    int32_t rapidFilteringPolicy = 0;
    double rapidHighFeedRate = 0;

    explicit LegacyFilteringSettings(bool metric);
};

struct LegacyHolderSettings {
    double holderClearance;
    int32_t holderMode = 0;
    bool legacyBool69 = false;
    bool legacyBool70 = false;
    bool applyTiltToAllPasses = false;
    bool tilt4Axis = false;
    bool ignoreTrimmedPaths = false;
    double shaftClearance;
    double initTiltAngle = 0;
    double maxTiltAngle = 60;
    double fanDistance;
    double maxPathSegmentLength;
    double maxAxisChange = 3;

    explicit LegacyHolderSettings(bool metric);
};

struct LegacyRampingSettings {
    int32_t style = 1;
    double angle = 3;
    double zClearance;
    double minimumProfileDiameterPercent = 50;
    double minimumProfileDiameter = 0;
    double maximumHelixDiameterPercent = 100;
    double maximumHelixDiameter;
    double maximumZigZagWidthPercent = 50;
    double maximumZigZagWidth;
    double maximumZigZagLengthPercent = 200;
    double maximumZigZagLength;
    double maximumRampStepdown;
    double legacyDouble20158;

    explicit LegacyRampingSettings(bool metric);
};

struct LegacyLinkingSettings {
    bool transitionOnSurface = false;
    bool allow3DLeads = false;
    bool allowRapidRetract = true;
    bool legacyBool78 = false;
    bool leadOutEnabled = false;
    bool perpendicularLeadIn = false;
    bool perpendicularLeadOut = false;  // also feeds identifier 82
    double verticalLeadRadiusPercent = 25;
    double verticalLeadRadius;
    double verticalLeadOutRadiusPercent = 25;
    double verticalLeadOutRadius;
    double horizontalLeadRadiusPercent = 25;
    double horizontalLeadRadius;
    double horizontalLeadOutRadiusPercent = 25;
    double horizontalLeadOutRadius;
    double linearLeadDistancePercent = 0;
    double linearLeadDistance;
    double linearLeadOutDistancePercent = 0;
    double linearLeadOutDistance;
    double horizontalLeadSweep = 90;
    double horizontalLeadOutSweep = 90;
    bool spare = true;  // not converted
    bool clearanceHeightAbsolute = false;
    double clearanceHeight;
    bool retractHeightAbsolute = false;
    double retractHeight;
    double safeDistance;
    double legacyDouble20138;
    int32_t retractionPolicy = 2;
    uint32_t legacyInt10023 = 0;
    int32_t containmentMode = 0;
    double containmentOffset = 0;
    bool keepContactEnabled = false;
    double keepContactDistance;
    bool minimumProfileDiameterEnabled = false;
    double minimumProfileDiameter = 0;
    double keepToolDown;
    double liftHeight = 0;
    double backFeedrate;
    uint32_t contactRampPolicy = 1;
    double contactRampAngle = 3;
    LegacyRampingSettings ramping;

    explicit LegacyLinkingSettings(bool metric);
};

struct LegacyStepoverRange {
    bool legacyBool49 = false;
    double minimumStepoverPercent = 20;
    double minimumStepover;
    double maximumStepoverPercent = 45;
    double maximumStepover;  // 1.8 times the minimum's default

    explicit LegacyStepoverRange(bool metric);
};

// The tool contact conditions of a finishing block.
struct LegacyContactConditions {
    bool contactOnly = true;
    double slopeFrom = 0;
    double slopeTo = 90;
};

struct LegacyDepthLimit {
    int32_t mode = 0;
    double minimum = 0;
    double maximum = 0;
};

struct LegacyRestMaterialSettings {
    int32_t source = 0;
    int32_t operationId = 0;
    bool operationUnion = true;
    bool operationPrevious = false;
    bool operationGroup = false;
    std::u16string modelUrl;
    double toolCutterDiameter;
    double toolCornerRadius;  // also feeds identifier 20109
    double spare;             // not converted
    uint32_t adjustmentMode = 1;
    double adjustment;

    explicit LegacyRestMaterialSettings(bool metric);
};

// The longer rest-material variant of the pocket and adaptive blocks: one
// further length, not converted.
struct LegacyLongRestMaterialSettings : LegacyRestMaterialSettings {
    double spareLength;

    explicit LegacyLongRestMaterialSettings(bool metric);
};

struct LegacyContourBlock {
    double tolerance;
    double stockToLeave = 0;
    double minimumCavityRadius = 0;
    bool linkByZLevel = false;
    bool spiral = false;
    bool fitArcs = true;
    bool allowUndercut = false;
    bool orderFromBottom = false;
    bool shallowEnabled = false;
    double shallowMinimumStepdown = 0;
    double shallowStepover = 0;
    double shallowIgnoreDistance = 0;
    double shallowMergeDistance = 0;
    bool shallowTrim = false;
    bool machineFlatAreas = false;
    bool singlePassFlatAreas = false;
    uint32_t direction = 1;
    LegacyContactConditions contact;
    LegacyStepoverRange stepover;
    double stepdown;
    double cornerDeviation = 0;
    double cuttingRadius = 0;
    LegacyDepthLimit depthLimit;
    LegacyRestMaterialSettings restMaterial;

    explicit LegacyContourBlock(bool metric);
};

struct LegacyPocketBlock {
    double tolerance;
    double stockToLeave;
    bool linkByZLevel = false;
    bool linkPerCluster = false;
    bool machineFlatAreas = true;
    bool shallowTrim = false;
    bool fitArcs = true;
    bool machineFromOutside = false;
    bool enableFinishing = false;
    bool allowUndercut = false;
    bool orderFromBottom = false;
    bool shallowEnabled = false;
    bool enableOpeningCut = false;
    double shallowMinimumStepdown;
    double shallowStepover;
    double minimumCavityRadius = 0;
    double finishingStepover;
    uint32_t finishingNumberOfSteps = 1;
    double rampAngle = 2;
    double rampingZClearance;
    int32_t rampingStyle = 1;
    bool rampingExplicitMinimumProfileDiameter = false;
    double rampingMinimumProfileDiameter = 0;
    LegacyLongRestMaterialSettings restMaterial;
    int32_t spareInteger = 0;  // not converted
    double spareLength;        // not converted
    uint32_t direction = 1;
    LegacyStepoverRange stepover;
    double stepdown;
    double cornerDeviation = 0;
    double cuttingRadius = 0;
    LegacyDepthLimit depthLimit;

    explicit LegacyPocketBlock(bool metric);
};

struct LegacyHorizontalClearingBlock {
    double tolerance;
    uint32_t numberOfStepdowns = 0;
    bool linkByZLevel = false;
    bool linkPerCluster = false;
    bool isOpen = false;
    bool fitArcs = true;
    bool allowUndercut = false;
    bool orderFromBottom = false;
    double stockToLeave = 0;
    double minimumCavityRadius = 0;
    double rampAngle = 2;
    double rampingZClearance;
    int32_t rampingStyle = 1;
    bool rampingExplicitMinimumProfileDiameter = false;
    double rampingMinimumProfileDiameter = 0;
    uint32_t direction = 1;
    LegacyStepoverRange stepover;
    double stepdown;
    double cornerDeviation = 0;
    double cuttingRadius = 0;
    // The horizontal leads of the block; not converted.
    bool spareFlag1 = true;
    double leadArcRadius;
    bool separateLeadOut = false;
    double leadOutRadius;
    LegacyDepthLimit depthLimit;
    LegacyRestMaterialSettings restMaterial;

    explicit LegacyHorizontalClearingBlock(bool metric);
};

struct LegacyScallopBlock {
    double tolerance;
    double stepover;
    double smoothingValue = 0;
    bool insideOut = false;
    bool spiral = false;
    bool orderByDistance = false;
    bool spare = true;  // not converted
    bool legacyBool47 = false;
    double stockToLeave = 0;
    double shallowAngle = 0;
    double shallowOverlap = 0;
    bool scallopShallowEnabled = true;
    bool addCenterPass = false;
    double scallopShallowOverlap;
    uint32_t direction = 0;
    LegacyContactConditions contact;
    LegacyDepthLimit depthLimit;
    LegacyRestMaterialSettings restMaterial;

    explicit LegacyScallopBlock(bool metric);
};

struct LegacyPencilBlock {
    LegacyContactConditions contact;
    LegacyDepthLimit depthLimit;
    double tolerance;
    double cuttingRadius = 0;
    double overthickness = 0;
    double bitangentAngle = 165;
    double stepover;
    bool legacyBool26 = true;
    uint32_t numberOfStepovers = 0;
    bool insideOut = false;
    bool preferClimbMilling = true;
    bool legacyBool56 = false;
    bool stepoverFullPart = false;
    bool spiral = false;
    double stockToLeave = 0;
    double steepAreasSlopeAngle = 60;
    double stepdown = 0.5;
    double upDownMillingOverlap = 0;
    double shallowAngle = 0;
    double steepAreasStepover;
    double stepoverReferenceTool;
    int32_t steepAreasSlopeCuttingMode = 0;
    int32_t stepoverCornerCuttingMode = 0;
    uint32_t direction = 0;
    LegacyRestMaterialSettings restMaterial;

    explicit LegacyPencilBlock(bool metric);
};

struct LegacyParallelBlock {
    LegacyContactConditions contact;
    LegacyDepthLimit depthLimit;
    double tolerance;
    double machiningAngle = 0;
    bool stepoverEnabled = true;
    double stepover;
    double stockToLeave = 0;
    double finishingStepdown = 0;
    double steepAreasMinimumStepover = 0;
    double steepAreasMaximumStepdown = 0;
    double steepAreasIgnoreDistance = 0;
    double steepAreasMergeDistance = 0;
    double shallowAngle = 0;
    double shallowOverlap = 0;
    uint32_t finishingNumberOfSteps = 0;
    bool connectUsingCurve = true;
    bool spare = false;  // not converted
    bool allowUndercut = false;
    bool perpendicularFill = false;
    bool fitArcs = false;
    bool optimizeCutOrder = true;
    bool automaticAngle = false;
    bool steepAreasTrim = false;
    bool steepAreasEnabled = false;
    uint32_t direction = 2;
    LegacyRestMaterialSettings restMaterial;

    explicit LegacyParallelBlock(bool metric);
};

struct LegacyRadialBlock {
    LegacyContactConditions contact;
    LegacyDepthLimit depthLimit;
    double tolerance;
    double stepover;
    double angleRangeFrom = 0;
    double angleRangeTo = 360;
    double radiusRangeInner = 0;
    double radiusRangeOuter;
    bool stepoverEnabled = true;
    double stockToLeave = 0;
    bool connectUsingCurve = true;
    bool centerEnabled = false;
    bool useOuterRadius = false;
    bool fitArcs = false;
    bool allowUndercut = false;
    bool optimizeCutOrder = true;
    double finishingStepdown = 0;
    double shallowAngle = 0;
    double shallowOverlap;
    uint32_t finishingNumberOfSteps = 0;
    double spare[3] = {0, 0, 0};  // not converted
    uint32_t direction = 2;
    LegacyRestMaterialSettings restMaterial;

    explicit LegacyRadialBlock(bool metric);
};

struct LegacySpiralBlock {
    LegacyContactConditions contact;
    LegacyDepthLimit depthLimit;
    double tolerance;
    double stepover;
    double radiusRangeInner = 0;
    double radiusRangeOuter;
    bool clockwise = true;
    int32_t legacyInt10031 = 0;
    int32_t insideOut = 0;  // any value but 0 means inside out
    bool stepoverEnabled = true;
    double stockToLeave = 0;
    bool connectUsingCurve = true;
    bool centerEnabled = false;
    bool optimizeCutOrder = true;
    bool useOuterRadius = false;
    double spare[3] = {0, 0, 0};  // not converted
    uint32_t direction = 0;
    LegacyRestMaterialSettings restMaterial;

    explicit LegacySpiralBlock(bool metric);
};

struct LegacyAdaptiveClearingBlock {
    LegacyDepthLimit depthLimit;
    double tolerance;
    double loadOptimal = 25;
    double optimalLoad;
    double maximumLoad;
    double cuttingRadius = 0;
    double minimumCavityRadius = 0;
    double stepdownMaximum;
    bool machineFlatAreas = false;
    double stockToLeave;
    bool machineCavities = false;
    bool machineFromOutside = true;
    bool linkByZLevel = false;
    bool fitArcs = true;
    bool enableVolumeControl = false;
    bool rampIslands = false;
    bool allowUndercut = false;
    bool stepUpEnabled = false;
    double stepUp;
    bool scallopShallowEnabled = false;
    double shallowOverlap = 0;
    double shallowMinimumStepdown = 0;
    bool stepUpApplyToWalls = false;
    // Not set by any constructor.
    double rampAngle = 0;
    double rampingZClearance = 0;
    bool rampingExplicitMinimumProfileDiameter = false;
    double rampingMinimumProfileDiameter = 0;
    int32_t rampingStyle = 0;
    LegacyLongRestMaterialSettings restMaterial;
    uint32_t direction = 1;

    explicit LegacyAdaptiveClearingBlock(bool metric);
};

// A block that is carried but never converted: its fields in order, each a
// bool, an int32 or a double.
struct LegacyPlainBlock {
    enum class Kind : uint8_t { Bool, Int32, Double };
    struct Field {
        Kind kind;
        double value;
    };
    std::vector<Field> fields;
};
// The constructed fields of the three 2D blocks, in the record's field order.
LegacyPlainBlock makeLegacy2DAdaptiveClearingBlock(bool metric);
LegacyPlainBlock makeLegacy2DPocketBlock(bool metric);
LegacyPlainBlock makeLegacy2DContourBlock(bool metric);

// The 2D blocks as the stored layout holds them, never converted: the named
// fields are checked and compared, the others only kept. `keptFlags` holds the
// flag bits without a name as stored; `kept` the unnamed values in stored order.
struct Legacy2DAdaptiveClearingBlock {
    bool topOfStockAbsolute = false;
    uint32_t keptFlags = 0;
    double tolerance;
    double topOfStock = 0;
    double wallTaperAngle = 0;
    double optimalLoad;
    double maximumStepdown;
    double stockToLeave;
    double maximumRampAngle = 2;
    double rampClearance;
    double kept[5] = {};

    explicit Legacy2DAdaptiveClearingBlock(bool metric);
};

struct Legacy2DPocketBlock {
    bool topOfStockAbsolute = false;
    bool roundedWalls = false;
    bool stepoverLimits = false;
    uint32_t keptFlags = 0;
    double topOfStock = 0;
    double wallTaperAngle = 0;
    double tolerance;
    double roughingSmoothingDeviation = 0;
    double minimumStepover;
    double maximumStepover;
    int32_t finishingPasses = 0;
    double maximumFinishingStepover;
    double maximumRampAngle = 2;
    double rampClearance;
    double finishingSmoothingDeviation = 0;
    int32_t keptMode = 1;   // 0 to 5
    int32_t keptLevel = 0;  // 0 to 4
    double keptValue686 = 0;
    double kept[9] = {};

    explicit Legacy2DPocketBlock(bool metric);
};

struct Legacy2DContourBlock {
    uint32_t keptFlags = 0;
    double tolerance = 0;
    int32_t keptIntegers[2] = {};
    double kept[9] = {};
};

struct LegacySwarfBlock {
    double tolerance;
    double stockToLeave = 0;
    int32_t syncMode = 4;
    bool otherSide = false;
    double axialShift = 0;
    double toolOffset = 0;
    int32_t cuttingMode = 0;
    double passOverlap = 0;
    bool repeatPass = false;
    double stepdownMaximum;
    uint32_t numberOfStepdowns = 10;
    double rampAngle = 2;
    bool alongTop = false;
    double fanDistance = 100;
    double maximumSegmentLength;
    double maximumToolAxisSweep = 5;
    uint32_t direction = 0;

    explicit LegacySwarfBlock(bool metric);
};

struct LegacyFacingBlock {
    double tolerance;
    double stockToLeave = 0;
    double machiningAngle = 0;
    double stepdownMaximum;
    double finishingStepdown = 0;
    double finishingStepover;
    double maximumStepoverPercent = 50;
    double overlapAcross = 0;
    double overlapAlong = 0;
    int32_t finishingNumberOfLevels = 0;
    bool trimPasses = false;
    bool evenSteps = false;
    uint32_t cuttingMode = 0;
    uint32_t direction = 0;
    LegacyDepthLimit depthLimit;
    LegacyRestMaterialSettings restMaterial;  // never converted

    explicit LegacyFacingBlock(bool metric);
};

struct LegacyProjectBlock {
    LegacyContactConditions contact;
    LegacyDepthLimit depthLimit;
    double tolerance;
    double finishingStepover;
    double finishingStepdown = 0;
    double upDownMillingOverlap = 0;
    double shallowAngle = 0;
    double stockToLeave = 0;
    uint32_t numberOfStepdowns = 0;
    bool optimizeCutOrder = true;
    uint32_t direction = 0;
    LegacyRestMaterialSettings restMaterial;  // never converted

    explicit LegacyProjectBlock(bool metric);
};

struct LegacyHybridBlock {
    double tolerance;
    double finishingStepover;
    double finishingStepdown;
    double machiningAngle = 0;
    double shallowAngle = 45;
    double smoothingValue = 0;
    double stockToLeave = 0;
    double shallowMinimumStepdown;
    double shallowStepover;
    bool fitArcs = true;
    bool spiral = false;
    bool addCenterPass = false;
    bool evenSteps = false;
    bool insideOut = false;
    bool scallopShallowEnabled = false;
    bool machineSteepFirst = true;
    bool ignoreFlatAreas = false;
    bool orderByDepth = false;
    uint32_t shallowStrategy = 3;
    uint32_t shallowMethod = 1;
    LegacyDepthLimit depthLimit;
    uint32_t direction = 1;
    uint32_t shallowDirection = 3;
    LegacyRestMaterialSettings restMaterial;

    explicit LegacyHybridBlock(bool metric);
};

struct LegacyDrillingBlock {
    double tolerance;
    double stockToLeave = 0;
    double minimumHoleDiameter;
    double maximumHoleDiameter;
    double chamferWidth = 0;
    double minimumHoleDepth;
    double legacyDouble20021 = 0;
    double top;
    double bottom = 0;
    double breakthrough = 0;
    double spare[2] = {0, 0};  // not converted
    double firstPeck = 0;
    double subsequentPeck = 0;
    double peckClearance = 0;
    double retractAmount = 0;
    double dwell = 0;
    double shift = 0;
    double customParameters[10] = {};
    uint32_t drillingCycle = 0;
    bool customParametersEnabled = false;
    bool bottomFromTop = false;
    bool topFromBottom = false;
    bool topAbsolute = false;
    bool bottomAbsolute = false;
    bool addTipToDepth = false;
    bool gougeCheckToolDiameter = true;
    bool gougeCheckToolTip = false;
    bool holeDiameterFromTool = true;
    bool top3D = false;
    LegacyRestMaterialSettings restMaterial;
    LegacyDepthLimit depthLimit;

    explicit LegacyDrillingBlock(bool metric);

    // Custom parameter `index` (1 to 10); 0.0 for any other index.
    double getCustomParameter(int index) const;
};

class LegacyParameterRecord {
public:
    // A millimetre record of this build, strategy -1, time of construction;
    // with the host's program and sequence numbers (negative ones as 0) and
    // misc values when the host state has been read in this hook call, else 0.
    LegacyParameterRecord();

    // Writes every converted field into `parameters` (replacing entries it
    // already holds) and copies the tool and the operation fields; always true.
    bool toParameters(Parameters& parameters) const;

    // The first check the record fails (its tool's sizes, its linking, its
    // strategy's block, then the checks every record takes), or valid. A
    // strategy without a block check is reported once and judged on the rest.
    ValidationResult validate() const;
    // Legal but doubtful values: the stored tool's warnings, then the record's
    // with its tool brought into `unit`, the unit of the record's lengths.
    std::vector<std::u16string> getWarnings(int32_t unit) const;
    // How much of an operation must be generated again when its record turns
    // from `a` into `b`: 3 nothing, 2 the NC output, 1 the linking, 0 the
    // toolpath. Blocks compare field by field, reals within 1e-8 unless noted.
    static int32_t compare(const LegacyParameterRecord& a, const LegacyParameterRecord& b);
    // The operation as rest-material source of the strategy's block becomes
    // none; horizontal clearing keeps it.
    void dropOperationRestMaterial();

    LegacyRecordHeader header;
    LegacyGeometrySettings geometry{true};
    LegacyFilteringSettings filtering{true};
    LegacyHolderSettings holder{true};
    int32_t defaultCuttingDirection = 1;  // not converted
    LegacyToolSlot tool;
    LegacyLinkingSettings linking{true};

    LegacyContourBlock contour{true};
    LegacyPocketBlock pocket{true};
    LegacyHorizontalClearingBlock horizontalClearing{true};
    LegacyScallopBlock scallop{true};
    LegacyPencilBlock pencil{true};
    LegacyParallelBlock parallel{true};
    LegacyRadialBlock radial{true};
    LegacySpiralBlock spiral{true};
    LegacyAdaptiveClearingBlock adaptiveClearing{true};
    Legacy2DAdaptiveClearingBlock adaptiveClearing2D{true};
    Legacy2DPocketBlock pocket2D{true};
    Legacy2DContourBlock contour2D;
    LegacySwarfBlock swarf{true};
    LegacyFacingBlock facing{true};
    LegacyProjectBlock project{true};
    LegacyHybridBlock hybrid{true};
    LegacyDrillingBlock drilling{true};

    // Tail.
    int32_t strategy = -1;
    std::u16string nciFileName;
    bool globalFilteringEnabled = false;
    double globalFilteringTolerance = 0.01;
    bool stockToLeaveVerticalEnabled = false;
    double stockToLeaveVertical = 0;
    std::u16string operationName;
    std::u16string comment;
    int32_t programNumber = 0;
    int32_t sequenceStart = 0;
    int32_t sequenceIncrement = 0;
    bool optionFlag = false;
    Parameters::View workView;
    Parameters::View toolView;
    Parameters::View constructionView;
    int32_t workOffset = -1;
    MiscValues miscValues;
};
