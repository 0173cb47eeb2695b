// The regeneration's output into the operation's NCI: the NC chain from the
// regeneration's toolpath stream to the host's NCI records, the replay of the
// computed toolpath into it, and the end of the run that follows.

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

#include "base/DateTime.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "base/system/OperatingSystem.h"
#include "base/system/Process.h"
#include "geometry/Unit.h"
#include "nc/NCMappingStream.h"
#include "nc/ToolpathStreamOptimizationFilter.h"
#include "nc/ToolpathToNCStreamBinder.h"
#include "qor/Options.h"
#include "qor/kernel/TraceLog.h"
#include "qor/mastercam/BinaryNCIWriter.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/mastercam/PartFileCache.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/regeneration/background/GenerationDisplay.h"
#include "qor/regeneration/cache/ToolpathCacheWriter.h"
#include "qor/regeneration/output/ToolpathReplay.h"

namespace {

constexpr Message HOST_ARC_FILTER("Using Mastercam arc filter.");
constexpr Message INTEGRATED_ARC_FILTER("Using integrated arc filter.");
constexpr Message COMPLETED_IN("Generation completed in elapsed time %1 and approximate processing time %2.");
constexpr Message ELAPSED_TIME("Elapsed time: %1");
constexpr Message PROCESSING_TIME("Processing time: %1");

// Signals of a finished run.
constexpr uint32_t SUCCESS_SIGNAL = 4;
constexpr uint32_t FAILURE_SIGNAL = 5;

// Everything the chain takes from the operation's parameters, read before
// anything is written, so that a set lacking one fails cleanly.
struct ChainSettings {
    double axisOffset = 0;
    double arcTolerance = 0;
    int32_t rapidPolicy = 0;
    double highFeedRate = 0;
    double minimumRadius = 0;
    double maximumRadius = 0;
    double minimumChord = 0;
    double safeDistance = 0;
    double backFeedrate = 0;
    double filterTolerance = 0;
    int32_t arcFittingMode = 0;
    OptimizationParameters optimization;
};

ChainSettings readChainSettings(const Parameters& parameters, Unit documentUnit) {
    ChainSettings s;
    if (!parameters.get<bool>(ParameterID::TOOLPATH_COMPENSATION)) {
        s.axisOffset = parameters.tool.getCuttingRadius() *
                       getUnitFactor(parameters.get<int>(ParameterID::TOOL_UNIT), documentUnit);
    }
    s.arcTolerance = parameters.get<double>(ParameterID::TOOLPATH_ARC_FILTERING_TOLERANCE);
    s.rapidPolicy = parameters.get<int>(ParameterID::TOOLPATH_RAPID_FILTERING_POLICY);
    s.highFeedRate = parameters.get<double>(ParameterID::TOOLPATH_RAPID_FILTERING_HIGH_FEED_RATE);
    s.minimumRadius = parameters.get<double>(ParameterID::TOOLPATH_ARC_FILTERING_MINIMUM_RADIUS);
    s.maximumRadius = parameters.get<double>(ParameterID::TOOLPATH_ARC_FILTERING_MAXIMUM_RADIUS);
    s.minimumChord = parameters.get<double>(ParameterID::TOOLPATH_ARC_FILTERING_MINIMUM_CHORD_LENGTH);
    s.safeDistance = parameters.get<double>(ParameterID::LINKING_SAFE_DISTANCE);
    s.backFeedrate = parameters.get<double>(ParameterID::LINKING_BACK_FEEDRATE);
    s.filterTolerance = parameters.get<double>(ParameterID::TOOLPATH_GLOBAL_FILTERING_TOLERANCE);
    s.arcFittingMode = parameters.get<int>(ParameterID::TOOLPATH_ARC_FILTERING_ARC_FITTING_MODE);
    OptimizationParameters& o = s.optimization;
    o.unit = documentUnit;
    o.tolerance = s.filterTolerance;
    o.minimumRadius = s.minimumRadius;
    o.maximumRadius = s.maximumRadius;
    o.strategy = parameters.get<int>(ParameterID::STRATEGY);
    o.noArcsXY = parameters.get<bool>(ParameterID::TOOLPATH_ARC_FILTERING_DISABLE_XY);
    o.noArcsXZ = parameters.get<bool>(ParameterID::TOOLPATH_ARC_FILTERING_DISABLE_XZ);
    o.noArcsYZ = parameters.get<bool>(ParameterID::TOOLPATH_ARC_FILTERING_DISABLE_YZ);
    return s;
}

// Rapid filtering policies 0 to 4 keep their number, 5 is the stream's 6,
// any other value keeps the stream's own.
int32_t toRapidFilter(int32_t policy, int32_t current) {
    if (policy >= 0 && policy <= 4) {
        return policy;
    }
    return policy == 5 ? 6 : current;
}

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

constexpr Message WRITE_FAILED("Failed to write NCI data.");
constexpr Message FILTER_TOLERANCE_POSITIVE("The global filter tolerance must be greater than 0.");
constexpr Message FILTER_TOLERANCE_ABOVE("The global filter tolerance must be less than or equal to %1.");
// The largest tolerance the toolpath page lets a user type.
constexpr int32_t MAXIMUM_FILTER_TOLERANCE = 1000000;

// The integrated filter drops every point within a hundredth of its tolerance
// of a line: a tolerance that is no positive length, or one past what the
// page takes (1e308 from a document), would cut straight through the part
// and still end "ok". Such a run writes nothing and fails by name.
bool checkFilterTolerance(Regenerate& run, const ChainSettings& settings,
                          const Options::Values& preferences) {
    if (chooseArcFilter(settings.arcFittingMode, preferences.betaMode,
                        static_cast<int32_t>(preferences.arcFilter),
                        settings.optimization) != ArcFilterChoice::INTEGRATED) {
        return true;
    }
    const double tolerance = settings.filterTolerance;
    if (!(tolerance > 0)) {
        run.addErrorMessage(getMessageText(FILTER_TOLERANCE_POSITIVE));
        return false;
    }
    if (!(tolerance <= MAXIMUM_FILTER_TOLERANCE)) {
        run.addErrorMessage(formatMessage(FILTER_TOLERANCE_ABOVE, MAXIMUM_FILTER_TOLERANCE));
        return false;
    }
    return true;
}

// The NC chain into the operation's NCI with the toolpath replayed into it;
// the NCI writer always ends its document.
void writeToolpath(Regenerate& run, ToolpathReplay& toolpath, const ChainSettings& settings,
                   const Options::Values& preferences) {
    auto writer = std::make_unique<mastercam::BinaryNCIWriter>(static_cast<int32_t>(run.getOperationId()));
    if (preferences.writeNCIParameters && !run.storeNCIParameters(writer.get())) {
        run.setFailed();
    }
    if (!writer->beginDocument()) {
        run.setFailed();
    }

    const Parameters& parameters = run.parameters;
    auto mapping = std::make_unique<NCMappingStream>(writer.get());
    mapping->scale = run.millimetre;
    mapping->axisOffset = settings.axisOffset;
    mapping->linearizeTolerance = settings.arcTolerance;
    mapping->rapidFilter = toRapidFilter(settings.rapidPolicy, mapping->rapidFilter);
    mapping->highFeedRate = settings.highFeedRate;
    mapping->plungeFeed = parameters.tool.plungeFeedrate;
    mapping->arcMinimumRadius = std::min(settings.minimumRadius, settings.maximumRadius);
    mapping->arcMaximumRadius = std::max(settings.minimumRadius, settings.maximumRadius);
    mapping->arcMinimumChord = settings.minimumChord;
    mapping->disableXYArcs = false;
    mapping->disableXZArcs = false;
    mapping->disableYZArcs = false;
    mapping->linearizeHelicalArcs = false;

    auto binder = std::make_unique<ToolpathToNCStreamBinder>(mapping.get());
    ToolpathStreamOptimizationFilter& filter = *run.chain.optimizationFilter;
    // Whatever happens, the regeneration's stream points into no stage that is gone.
    struct Detach {
        Regenerate& run;
        ToolpathStreamOptimizationFilter& filter;
        ~Detach() {
            run.chain.output = nullptr;
            filter.setNext(nullptr);
        }
    } detach{run, filter};
    binder->arcTolerance = settings.safeDistance / 10;
    const double feed = parameters.tool.cuttingFeedrate;
    const double plunge = parameters.tool.plungeFeedrate;
    binder->defaultFeed = feed;
    binder->transitionFeed = feed;
    binder->directFeed = feed;
    binder->type15Feed = feed;
    binder->leadInFeed = plunge;
    binder->rampFeed = plunge;
    binder->predrillFeed = plunge;
    binder->helixRampFeed = settings.backFeedrate;
    run.chain.output = binder.get();

    switch (chooseArcFilter(settings.arcFittingMode, preferences.betaMode,
                            static_cast<int32_t>(preferences.arcFilter), settings.optimization)) {
        case ArcFilterChoice::HOST:
            run.addInformationMessage(getMessageText(HOST_ARC_FILTER), 0);
            break;
        case ArcFilterChoice::INTEGRATED:
            run.addInformationMessage(getMessageText(INTEGRATED_ARC_FILTER), 0);
            filter.configure(settings.optimization);
            // The filter works in the kernel's millimetres.
            filter.minimumArcLength = settings.minimumChord / run.millimetre;
            filter.setNext(binder.get());
            run.chain.output = &filter;
            break;
        case ArcFilterChoice::NONE:
            break;
    }

    const double started = steadySeconds();
    if (!toolpath.isEmpty()) {
        toolpath.replay(run);
    }
    if (!writer->endDocument()) {
        run.setFailed();
    }
    traceLog(TRACE_REGENERATION, "Writing NCI took %.3f seconds\n", steadySeconds() - started);

    run.chain.statistics = mapping->stats;
}

}  // namespace

void Regenerate::keepToolpathCache(ToolpathCacheWriter& copy) {
    // The set the cached toolpath was made with is the one the operation
    // keeps (the run completes its own copy, with automatic depth limits and
    // such); without it nothing could use the cache.
    if (preparation.preparedParameters.empty()) {
        copy.discard();
        return;
    }
    if (!copy.commit()) {
        return;
    }
    operationCache.parameters = preparation.preparedParameters;
    operationCache.parametersCached = true;
    operationCache.cacheStamp = FileStamp(paths.cachePath);
    if (PartFileCache* cache = PartFileCache::getInstance()) {
        cache->storeEntry(operationCache);
    }
}

void Regenerate::writeNCI() {
    if (chain.cachedToolpath) {
        writeNCI(*chain.cachedToolpath);
        return;
    }
    KernelSegmentReplay computed(chain.kernelToolpath);
    writeNCI(computed);
}

void Regenerate::writeNCI(ToolpathReplay& toolpath) {
    traceLog(TRACE_REGENERATION | TRACE_OPEN, "Regenerate::writeNCI()\n");
    const Options::Values preferences = Options::options().get();
    const Unit documentUnit = millimetre == 1.0 ? UNIT_MILLIMETERS : UNIT_INCHES;
    std::optional<ChainSettings> settings;
    try {
        settings = readChainSettings(parameters, documentUnit);
    } catch (const std::out_of_range&) {
        // A set without the chain's settings (a run that never loaded its
        // parameters): nothing is written, and the run still ends as a run does.
        addErrorMessage(getMessageText(WRITE_FAILED));
    }
    if (settings && !checkFilterTolerance(*this, *settings, preferences)) {
        settings.reset();
    }
    // A run that failed or was aborted before its output leaves the
    // operation's last toolpath as it was (the operation is marked dirty).
    if (!goOn()) {
        settings.reset();
    }
    // The toolpath also goes into the toolpath cache, under a temporary name
    // until the run has succeeded.
    ToolpathCacheWriter copy(paths.cachePath);
    if (settings) {
        chain.cacheCopy = copy.isOn() ? &copy : nullptr;
        try {
            writeToolpath(*this, toolpath, *settings, preferences);
        } catch (...) {
            chain.cacheCopy = nullptr;
            throw;
        }
        chain.cacheCopy = nullptr;
    }

    if (goOn()) {
        reportStatistics();
    }
    if (goOn() && settings) {
        keepToolpathCache(copy);
    } else {
        copy.discard();
    }
    if (goOn()) {
        // The times of the last successful run, for the hint of the next one.
        clock.timing[2] = currentTimeMicroseconds() - clock.startTime.getValue();
        clock.timing[3] = std::max<int64_t>(getProcessingTime(), 1);
        operationCache.durations[0] = clock.timing[2];
        operationCache.durations[1] = clock.timing[3];
        if (PartFileCache* cache = PartFileCache::getInstance()) {
            cache->storeEntry(operationCache);
        }
        const std::u16string elapsed = toDurationText(clock.timing[2]);
        const std::u16string processing = toDurationText(clock.timing[3]);
        addInformationMessage(formatMessage(COMPLETED_IN, elapsed, processing), 0);
        if (dialogs.generationDisplay != nullptr) {
            dialogs.generationDisplay->setTimes(formatMessage(ELAPSED_TIME, elapsed),
                                                formatMessage(PROCESSING_TIME, processing));
        }
    }
    if (preferences.beepOnCompletion) {
        beep(goOn() ? SUCCESS_SIGNAL : FAILURE_SIGNAL);
    }
    sendCompletionEmail();
    removeIntermediateFiles();
    reportCompletion();
    releaseScreenSaverGuard(false);
    if (settings) {
        mastercam::Operation(operationId).setToolpathWritten(true);
    }
    OperationCache::setMessages(operationId, getMessageHistory());
    traceLog(TRACE_REGENERATION | TRACE_CLOSE, "\n");
}
