// The computation of one regeneration on the calling thread (a worker): the
// environment report, the decision for the toolpath cache, the boundary checks
// and measurements, then the kernel job. Nothing thrown leaves it: whatever
// escapes a step ends the run as an error of the run.

#include <exception>
#include <optional>

#include "base/CodePage.h"
#include "base/DateTime.h"
#include "base/Exception.h"
#include "base/FileVersionInformation.h"
#include "base/Format.h"
#include "base/TextConversion.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "base/system/Path.h"
#include "geometry/STLFile.h"
#include "qor/ApplicationContext.h"
#include "qor/Options.h"
#include "qor/kernel/TraceLog.h"
#include "qor/kernel/XQKernelInterface.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/OperationGeometry.h"
#include "qor/parameters/Strategy.h"
#include "qor/regeneration/MemoryFailure.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/regeneration/background/RegenerationMessageTarget.h"
#include "qor/regeneration/cache/ToolpathCacheTask.h"
#include "qor/regeneration/output/RecordedToolpath.h"
#include "qor/regeneration/preparation/FacetAnalyzer.h"

namespace {

constexpr Message GENERATING_FROM_CACHE("Generating toolpath from cache.");
constexpr Message OVERRIDE_CACHE_HINT(
    "Hold down SHIFT while initiating the regeneration to override use of the toolpath cache.");
constexpr Message LAST_COMPLETED(
    "This operation was last completed successfully in elapsed time %1 and processing time %2.");
constexpr Message IGNORING_STOCK_BOUNDARIES("Ignoring stock boundaries.");
constexpr Message NO_STOCK_BOUNDARY("Stock boundary has not been specified.");
constexpr Message CHANGE_BOUNDARY_TYPE(
    "You can change the type of the boundary to a stock boundary if a boundary really specifies the stock.");
constexpr Message STOCK_BOUNDARIES_OPEN_ONLY("Stock boundaries are only supported for 'open' mode.");
constexpr Message CAVITIES_OFF(
    "Machining boundaries have been specified without activating the machine cavities option.");
constexpr Message INVALID_BOUNDARIES("Failed due to invalid boundaries.");
constexpr Message EXTERNAL_ANALYSIS_FAILED("Failed to analyze external stereolithography.");
constexpr Message NO_CENTER_POSITIONS("One or more center positions have not been specified.");
constexpr Message GENERATING_MACRO("Generating macro...");
constexpr Message STOPPED_AT("Thread stopped due to uncaught exception %1 (%2:%3).");
constexpr Message STOPPED_BY("Thread stopped due to uncaught exception %1.");
constexpr Message STOPPED("Thread stopped due to uncaught unspecified exception.");

// Progress phases of the run shown by the progress display.
constexpr int32_t STAGE_CACHE = 1;
constexpr int32_t STAGE_EXTERNAL_STL = 2;
constexpr int32_t STAGE_KERNEL = 6;

// The strategies that take stock boundaries as the stock.
bool takesStockBoundaries(int32_t strategy) {
    return strategy == Strategy::POCKET || strategy == Strategy::HORIZONTAL_CLEARING ||
           strategy == Strategy::ADAPTIVE_CLEARING || strategy == Strategy::ADAPTIVE_CLEARING_2D ||
           strategy == Strategy::PARALLEL_ROUGHING;
}

// The text needs six placeholders, filled with the minimum x, y, z and then the maximum x, y, z.
// The box is rounded here, so callers may pass a raw one, as measureGeometry does for the stock.
std::u16string boxText(std::u16string_view text, const BoundingBox3D& box) {
    const BoundingBox3D nice = box.getNiceBoundingBox();
    return format(text, nice.minimum.x, nice.minimum.y, nice.minimum.z, nice.maximum.x, nice.maximum.y,
                  nice.maximum.z);
}

// Says as much as the exception knows: class name with file and line, class name alone, or the
// unspecified text when there is no class name.
std::u16string stoppedText(const Exception& exception) {
    const char* className = exception.getClassName();
    if (className == nullptr) {
        return getMessageText(STOPPED);
    }
    const SourceLocation& location = exception.getLocation();
    // The file has to be tested before the string is built from it, since constructing a string
    // from a null pointer is undefined.
    if (location.file != nullptr) {
        return formatMessage(STOPPED_AT, toWide(className), std::u16string(location.file), location.line);
    }
    return formatMessage(STOPPED_BY, toWide(className));
}

}  // namespace

// Blocks until the preparation signals, if there is an event to wait for. goOn() is asked after
// the wait, so the answer covers whatever happened during it.
bool Regenerate::waitForPreparation() {
    // Where the geometry is prepared on the interface thread while this worker
    // already runs, the preparation signals it. A road that prepared the
    // geometry before starting the run has no such event: no wait then.
    if (preparation.secondEvent.getHandle().isOpen()) {
        preparation.secondEvent.wait();
    }
    return goOn();
}

// Takes one of two roads according to the regeneration level: replaying the cached toolpath, or
// checking, measuring and running the kernel job. Steps report trouble through messages and the
// state of the run, not through return values, which is why goOn() is asked again and again
// between them. The result of the wait is not needed here for the same reason.
void Regenerate::run() {
    waitForPreparation();
    // The out-of-memory handler reports into the regeneration running on its
    // thread; the name goes again with the run, so that nothing reports into a
    // regeneration that no longer exists.
    RegenerationOnThread current(this, this);
    traceLog(TRACE_REGENERATION | TRACE_OPEN, "Regenerate::run()\n");
    try {
        acquireScreenSaverGuard();
        // In beta mode the version of the kernel library in each kernel folder is reported, which
        // tells apart several installed kernels.
        if (Options::options().getBetaMode() && goOn()) {
            if (const ApplicationContext* context = ApplicationContext::getInstance()) {
                for (const std::u16string& folder : context->getKernelFolders()) {
                    const FileVersionInformation version =
                        getFileVersionInformation(combinePath(folder, fromUTF8(kKernelLibraryName)));
                    addInformationMessage(format(u"Kernel Version: '%1'.", version.fileVersion), 0);
                }
            }
        }
        if (goOn()) {
            writeLogHeader();
        }
        if (goOn()) {
            reportOperatingSystem();
        }
        if (goOn()) {
            checkTool();
        }

        // Decided by the preparation when one came first; the next run decides afresh.
        const int32_t level =
            preparation.regenerationLevel ? *preparation.regenerationLevel : decideRegenerationLevel();
        preparation.regenerationLevel.reset();

        if (goOn()) {
            traceLog(TRACE_REGENERATION, "if (isRunning())\n");
            // From GENERATION_NCI upwards the stored toolpath is used and the kernel is not
            // started; the branch for lower levels further down is the exact complement, so one
            // run never takes both.
            if (level >= Parameters::GENERATION_NCI) {
                traceLog(TRACE_REGENERATION, "if (regenerationLevel >= Parameters::GENERATION_NCI) \n");
                flags.streamState = STAGE_CACHE;
                addInformationMessage(getMessageText(GENERATING_FROM_CACHE), 0);
                replayToolpathCache();
            }
            // goOn() was asked before the replay, so this catches a replay that failed and tells
            // the user how to get round the cache.
            if (hasFailed()) {
                addHintMessage(getMessageText(OVERRIDE_CACHE_HINT));
            }
        }
        // The boundary checks and the measurement run without asking goOn(); the question comes
        // back before the centre point warning, the status and the kernel job.
        if (level < Parameters::GENERATION_NCI) {
            traceLog(TRACE_REGENERATION, "if (regenerationLevel < Parameters::GENERATION_NCI) \n");
            // A processing time above zero serves as the sign that times of an earlier completed
            // run are known. Index 0 holds the elapsed time and index 1 the processing time, in
            // the order the message names them.
            if (operationCache.durations[1] > 0) {
                addHintMessage(formatMessage(LAST_COMPLETED, toDurationText(operationCache.durations[0]),
                                             toDurationText(operationCache.durations[1])));
            }
            // Caught here and not by the outer handlers, so that the user reads about invalid
            // boundaries and the measurement below still takes place. Exceptions of other types do
            // go to the outer handlers.
            try {
                checkBoundaries();
            } catch (const RuntimeException&) {
                addErrorMessage(getMessageText(INVALID_BOUNDARIES));
            }
            measureGeometry();
            const int32_t strategy = parameters.get<int>(Parameters::STRATEGY);
            // These two strategies work from centre points. Having none gives a warning and does
            // not by itself end the run here.
            if (goOn() && (strategy == Strategy::RADIAL || strategy == Strategy::SPIRAL) &&
                preparation.collections.centerPoints.empty()) {
                addWarningMessage(getMessageText(NO_CENTER_POSITIONS));
            }
            if (goOn()) {
                traceLog(TRACE_REGENERATION, "if (isRunning()) - Generating macro...\n");
                flags.streamState = STAGE_KERNEL;
                KernelStatus status;
                // The status is set before the job starts, so the display already names the phase
                // and the job file while the kernel is being fed. For operation 12 the third line
                // ends in qor12.job.
                status.lines[0] = getMessageText(GENERATING_MACRO);
                status.lines[1] = status.lines[0];
                status.lines[2] =
                    combinePath(paths.intermediateFolder, u"qor" + toText(operationId) + u".job");
                setStatus(status);
            }
            traceLog(TRACE_REGENERATION, "->  We are nearly there!\n");
            // Asked anew, because the run may have been stopped since the status was set.
            if (goOn()) {
                runKernelJob();
            }
        }
    } catch (const Exception& exception) {
        addErrorMessage(stoppedText(exception));
    } catch (...) {
        addErrorMessage(getMessageText(STOPPED));
    }
    traceLog(TRACE_REGENERATION | TRACE_CLOSE, "Regenerate::run() - End\n");
}

// Loads the toolpath from the cache file and hands it to the chain. The task works on this
// regeneration and its outcome is read from hasFailed(), so after a failure chain.cachedToolpath
// is left as it was.
void Regenerate::replayToolpathCache() {
    // The toolpath is kept until writeNCI has built its chain, then replayed into it.
    ToolpathCacheTask task(this, paths.cachePath);
    task.generate();
    if (!hasFailed()) {
        chain.cachedToolpath = task.takeToolpath();
        // What the kernel said of this toolpath holds for it as replayed.
        for (const std::u16string& warning : operationCache.kernelWarnings) {
            addWarningMessage(warning);
        }
    }
}

// Compares the kinds of boundary supplied with what the strategy can use. It only adds messages
// and changes neither boundaries nor parameters, so the run continues with what it was given.
void Regenerate::checkBoundaries() {
    const int32_t strategy = parameters.get<int>(Parameters::STRATEGY);
    const bool stockBoundaries = !preparation.collections.stockBoundaries.empty();
    if (stockBoundaries && !takesStockBoundaries(strategy)) {
        addInformationMessage(getMessageText(IGNORING_STOCK_BOUNDARIES), 0);
    }
    traceLog(TRACE_REGENERATION, "-> switch (parameters.get<Strategy::Type>(ParameterID::STRATEGY))\n");
    // Warns when the open option and the stock boundaries disagree: open without a stock boundary,
    // or a stock boundary without open. When both are present or both absent there is nothing to
    // say. The parameter differs by strategy, hence the argument.
    auto openMode = [&](ParameterID open) {
        const bool isOpen = parameters.get<bool>(open);
        if (!stockBoundaries && isOpen) {
            addWarningMessage(getMessageText(NO_STOCK_BOUNDARY));
            addInformationMessage(getMessageText(CHANGE_BOUNDARY_TYPE), 0);
        } else if (stockBoundaries && !isOpen) {
            addWarningMessage(getMessageText(STOCK_BOUNDARIES_OPEN_ONLY));
        }
    };
    switch (strategy) {
        case Strategy::POCKET:
            openMode(ParameterID::MACHINE_FROM_OUTSIDE);
            break;
        case Strategy::HORIZONTAL_CLEARING:
            openMode(ParameterID::IS_OPEN);
            break;
        // Here the question concerns machining boundaries: given without the cavities option, they
        // bring a warning and the advice about the boundary type.
        case Strategy::ADAPTIVE_CLEARING:
            if (!preparation.collections.machiningBoundaries.empty() &&
                !parameters.get<bool>(ParameterID::MACHINE_CAVITIES)) {
                addWarningMessage(getMessageText(CAVITIES_OFF));
                addInformationMessage(getMessageText(CHANGE_BOUNDARY_TYPE), 0);
            }
            break;
        // Also reached by ADAPTIVE_CLEARING_2D and PARALLEL_ROUGHING, which accept stock
        // boundaries but have no option checked against them here.
        default:
            break;
    }
}

// Finds the box of the geometry, from the facets of an external STL or from Mastercam, and writes
// it and the stock box as debug messages. For an external STL it also leaves the box in
// operationCache.stlBox, which generateTilt later passes to its kernel.
void Regenerate::measureGeometry() {
    traceLog(TRACE_REGENERATION, "if (requiresGeometry)\n");
    // Stays empty when the external file can't be read, so that no box is reported for it.
    std::optional<BoundingBox3D> geometryBox;
    if (parameters.getSurfaceSource() == Parameters::STL_EXTERNAL) {
        traceLog(TRACE_REGENERATION, "if (parameters.getSurfaceSource() == Parameters::STL_EXTERNAL) \n");
        flags.streamState = STAGE_EXTERNAL_STL;
        const int64_t started = currentTimeMicroseconds();
        FacetAnalyzer analyzer(this, toUTF8(paths.partPath));
        bool read = false;
        // The two handlers cover the program's own exceptions and those of the standard library.
        // Either leaves `read` false, so a file that breaks off halfway is treated like one that
        // can't be read, and the box of the facets seen so far is not used.
        try {
            read = readSTLFile(analyzer, paths.partPath);
        } catch (const Exception&) {
        } catch (const std::exception&) {
        }
        if (read) {
            geometryBox = analyzer.getBoundingBox().getNiceBoundingBox();
        } else {
            addErrorMessage(getMessageText(EXTERNAL_ANALYSIS_FAILED));
        }
        // Assigned after a failed read as well, with a default box, so that the box of an earlier
        // file does not linger in the cache.
        operationCache.stlBox = geometryBox.value_or(BoundingBox3D());
        log.write(format(u"External stereolithography completed in %1.",
                         toDurationText(currentTimeMicroseconds() - started)));
    } else {
        traceLog(TRACE_REGENERATION,
                 "mastercam::Geometry::getBoundingBox(operation.getId()).getNiceBoundingBox()\n");
        geometryBox = mastercam::Geometry::getBoundingBox(operationId).getNiceBoundingBox();
    }
    if (geometryBox) {
        addDebugMessage(boxText(u"Bounding box of geometry: (%1, %2, %3) -> (%4, %5, %6).", *geometryBox));
    }
    traceLog(TRACE_REGENERATION, "MasterCam::getBoundingBoxOfStock(operationId).getNiceBoundingBox()\n");
    addDebugMessage(boxText(u"Bounding box of stock: (%1, %2, %3) -> (%4, %5, %6).",
                            MasterCam::getBoundingBoxOfStock(operationId)));
}

// Does at once what dispatchMessages does for a queued warning with flag 0: log it, fail the run
// if warnings count as errors, count it and show it. A change to the treatment of warnings has to
// be made in both places.
void Regenerate::logWarning(const std::u16string& text) {
    log.warning(std::u16string_view(text));
    if (Options::options().getWarningsAsErrors()) {
        setFailed();
    }
    ++warningCount;
    if (dialogs.parametersSheet != nullptr) {
        dialogs.parametersSheet->addWarningMessage(text);
    }
}
