// A regeneration's messages on their way to the log and the dialog, its
// toolpath statistics, its closing line and the removal of its intermediate
// files.

#include "base/Format.h"
#include "base/TextConversion.h"
#include "base/Validified.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "base/system/Files.h"
#include "base/system/Path.h"
#include "geometry/Math.h"
#include "qor/Options.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/regeneration/background/RegenerationMessageTarget.h"

namespace {

constexpr Message TOOLPATH_SIZE("Size of toolpath is %1.");
constexpr Message RAPID_MOVES("%1 rapid linear moves");
constexpr Message LINEAR_MOVES("%1 cutting linear moves");
constexpr Message CLOCKWISE_ARCS("%1 cutting clockwise arcs moves");
constexpr Message COUNTER_CLOCKWISE_ARCS("%1 cutting counterclockwise arcs moves");
constexpr Message LEAD_MOVES("%1 lead moves");
constexpr Message XY_ARCS("%1 XY-plane arcs");
constexpr Message XZ_ARCS("%1 XZ-plane arcs");
constexpr Message YZ_ARCS("%1 YZ-plane arcs");
constexpr Message MINIMUM_RADIUS("Minimum arc radius %1");
constexpr Message MAXIMUM_RADIUS("Maximum arc radius %1");
constexpr Message MINIMUM_SWEEP("Minimum arc sweep %1deg");
constexpr Message MAXIMUM_SWEEP("Maximum arc sweep %1deg");
constexpr Message MINIMUM_CHORD("Minimum arc chord length %1");
constexpr Message EMPTY_TOOLPATH("Empty toolpath as result.");
constexpr Message CONFINED_DEPTH("You may have selected a too confined cutting depth limit.");
constexpr Message PENCIL_TOOL_TOO_SMALL(
    "The tool may be too small to detect the pencil passes (try to increase the overthickness).");
constexpr Message GENERATION_FAILED("Toolpath generation failed.");
constexpr Message GENERATION_ABORTED("Generation was aborted by user.");
constexpr Message COMPLETED_WITH_WARNINGS("Generation completed successfully with %1 warnings.");
constexpr Message COMPLETED("Generation completed successfully without warnings.");
constexpr Message FILES_REMOVED("Intermediate files removed.");

constexpr int32_t PENCIL_STRATEGY = 4;

// Values that count as zero become exactly 0.0, so that a rounding residue such as -1e-17 is
// reported as a plain 0.
double snap(double value) { return Math::isZero(value) ? 0.0 : value; }

}  // namespace

// Empties the queue in the order pop() hands messages out, until it yields an invalid result.
// Every message reaches the log; one with flag 0 also goes to the parameters sheet if a sheet
// exists, except a debug message, which stays in the log. Without a queue there is nothing to do.
void Regenerate::dispatchMessages() {
    if (!messages) {
        return;
    }
    // Read once, so one pass over the queue treats all its warnings alike even if the option
    // changes meanwhile.
    const bool warningsAsErrors = Options::options().getWarningsAsErrors();
    for (Validified<QueuedMessage> next = messages->pop(); next.isValid(); next = messages->pop()) {
        // The reference points into `next` and holds only until the loop pops again, so nothing
        // may keep it beyond this iteration.
        const QueuedMessage& message = *next;
        const bool shown = message.flag == 0;
        switch (message.kind) {
            case MESSAGE_INFORMATION:
                log.write(message.text);
                if (shown && dialogs.parametersSheet != nullptr) {
                    dialogs.parametersSheet->addInformationMessage(message.text);
                }
                break;
            case MESSAGE_WARNING:
                log.warning(std::u16string_view(message.text));
                // A warning with a non-zero flag is only logged: it neither fails the run nor
                // enters the count that reportCompletion puts in its closing line. With flag 0
                // both happen whether or not a sheet is open.
                if (shown) {
                    if (warningsAsErrors) {
                        setFailed();
                    }
                    ++warningCount;
                    if (dialogs.parametersSheet != nullptr) {
                        dialogs.parametersSheet->addWarningMessage(message.text);
                    }
                }
                break;
            case MESSAGE_HINT:
                log.hint(message.text);
                if (shown && dialogs.parametersSheet != nullptr) {
                    dialogs.parametersSheet->addHintMessage(message.text);
                }
                break;
            case MESSAGE_DEBUG:
                log.debug(std::u16string_view(message.text));
                break;
            // Takes errors and also any kind not listed above, so an unexpected kind shows up as
            // an error instead of vanishing. Nothing here marks the run as failed.
            default:
                log.error(message.text);
                if (shown && dialogs.parametersSheet != nullptr) {
                    dialogs.parametersSheet->addErrorMessage(message.text);
                }
                break;
        }
    }
}

// Adds the figures gathered in chain.statistics as messages, so the chain must have seen the whole
// toolpath first. A run that may not go on reports nothing.
void Regenerate::reportStatistics() {
    if (!goOn()) {
        return;
    }
    const auto position = static_cast<uint32_t>(MasterCam::getNciFilePosition());
    const auto start = static_cast<uint32_t>(mastercam::Operation(operationId).getNciStart());
    // Both values are unsigned, so the comparison has to come before the subtraction, which would
    // otherwise wrap to a huge size. With a start of 1200 and a position of 5000 the text is made
    // from 3800; with equal positions there is no size line.
    if (position > start) {
        addInformationMessage(formatMessage(TOOLPATH_SIZE, toByteCountText(position - start)), 0);
    }
    const NCMappingStream::Stats& s = chain.statistics;
    addInformationMessage(formatMessage(RAPID_MOVES, s.rapidMoves), 0);
    addInformationMessage(formatMessage(LINEAR_MOVES, s.linearMoves), 0);
    addInformationMessage(formatMessage(CLOCKWISE_ARCS, s.clockwiseArcs), 0);
    addInformationMessage(formatMessage(COUNTER_CLOCKWISE_ARCS, s.counterClockwiseArcs), 0);
    addInformationMessage(formatMessage(LEAD_MOVES, s.leadMoves), 0);
    addInformationMessage(formatMessage(XY_ARCS, s.xyPlaneArcs), 0);
    addInformationMessage(formatMessage(XZ_ARCS, s.xzPlaneArcs), 0);
    addInformationMessage(formatMessage(YZ_ARCS, s.yzPlaneArcs), 0);
    // The extremes describe arcs only, so they are left out when neither direction counted one.
    if (s.clockwiseArcs != 0 || s.counterClockwiseArcs != 0) {
        // Sweeps are gathered in radians and reported in degrees.
        addInformationMessage(formatMessage(MINIMUM_RADIUS, snap(s.minimumArcRadius)), 0);
        addInformationMessage(formatMessage(MAXIMUM_RADIUS, snap(s.maximumArcRadius)), 0);
        // The value is scaled first and snapped afterwards, so the zero test applies to the
        // degrees that are shown: a sweep of 1.5708 comes out as about 90.
        addInformationMessage(
            formatMessage(MINIMUM_SWEEP, snap(s.minimumArcSweep * Math::DEGREES_PER_RADIAN)), 0);
        addInformationMessage(
            formatMessage(MAXIMUM_SWEEP, snap(s.maximumArcSweep * Math::DEGREES_PER_RADIAN)), 0);
        addInformationMessage(formatMessage(MINIMUM_CHORD, snap(s.minimumArcChord)), 0);
    }
    // Only the rapid, linear and arc counts decide whether the toolpath is empty; the lead moves
    // and the arcs per plane are not consulted. The hints below are given only in this case.
    if (s.rapidMoves == 0 && s.linearMoves == 0 && s.clockwiseArcs == 0 && s.counterClockwiseArcs == 0) {
        addWarningMessage(getMessageText(EMPTY_TOOLPATH));
        // Both limits must be present before they are read. Limits of -5 and -5 differ by zero,
        // leave no depth to cut and bring the hint; -5 and -10 do not.
        if (parameters.contains(Parameters::DEPTH_LIMIT_MINIMUM) &&
            parameters.contains(Parameters::DEPTH_LIMIT_MAXIMUM) &&
            Math::isZero(parameters.get<double>(Parameters::DEPTH_LIMIT_MINIMUM) -
                         parameters.get<double>(Parameters::DEPTH_LIMIT_MAXIMUM))) {
            addHintMessage(getMessageText(CONFINED_DEPTH));
        }
        if (parameters.contains(Parameters::STRATEGY) &&
            parameters.get<int>(Parameters::STRATEGY) == PENCIL_STRATEGY) {
            addHintMessage(getMessageText(PENCIL_TOOL_TOO_SMALL));
        }
    }
}

// Writes one closing line per run and answers whether the run succeeded. The atomic exchange lets
// just the first caller through to the messages; a later one gets only the result.
bool Regenerate::reportCompletion() {
    // A worker that was released into the run and failed closes it itself,
    // possibly before the interface thread sees the failure and closes it too.
    if (flags.completionReported.exchange(true)) {
        return succeeded();
    }
    // The order ranks the outcomes: a failure outweighs an abort, and an abort outweighs the
    // warning count. A run that failed while being aborted is therefore closed as failed.
    if (hasFailed()) {
        addErrorMessage(getMessageText(GENERATION_FAILED));
    } else if (isAborting()) {
        addWarningMessage(getMessageText(GENERATION_ABORTED));
    } else if (warningCount != 0) {
        // dispatchMessages raises the count as it takes a warning from the queue, so a warning
        // still waiting there is not yet in this figure.
        addInformationMessage(formatMessage(COMPLETED_WITH_WARNINGS, warningCount), 0);
    } else {
        addInformationMessage(getMessageText(COMPLETED), 0);
    }
    return succeeded();
}

void Regenerate::removeIntermediateFiles() {
    const uint32_t policy = Options::options().getIntermediatePolicy();
    // Files stay unless the policy removes them in every case, or removes them on success and the
    // run succeeded. After a failed run the second policy keeps them for inspection.
    if (policy != Options::REMOVE_INTERMEDIATE_FILES &&
        !(policy == Options::REMOVE_INTERMEDIATE_FILES_ON_SUCCESS && succeeded())) {
        return;
    }
    // Only what the run wrote goes: a user's STL that failed to be copied
    // in is still the part path, and it is not ours to delete.
    const std::u16string folder = normalizePath(paths.intermediateFolder);
    // Stays empty when the parameter is absent, so the comparison in the loop then protects no
    // particular file.
    const std::u16string source =
        parameters.contains(ParameterID::GEOMETRY_SOURCE_URL)
            ? normalizePath(parameters.get<std::u16string>(ParameterID::GEOMETRY_SOURCE_URL))
            : std::u16string();
    for (const std::u16string* path : {&paths.partPath, &paths.jobPath}) {
        const std::u16string file = normalizePath(*path);
        // The file must lie directly in the intermediate folder: with C:\tmp as the folder,
        // C:\tmp\a.stl qualifies but C:\tmp\sub\a.stl does not. The parent is normalized again so
        // that both sides are compared in the same form, and an empty folder setting rules out any
        // deletion.
        if (!folder.empty() && normalizePath(getFolder(file)) == folder && file != source) {
            deleteFile(*path);
        }
    }
    addInformationMessage(getMessageText(FILES_REMOVED), 0);
}
