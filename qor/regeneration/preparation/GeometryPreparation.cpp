// Preparing a job's geometry on the host's interface thread, before the
// computation may start: the operation's parameters read afresh, its cache
// entry, the environment report, rest material and its stock box, the job's
// files and chains; then the parameters written back into the operation.

#include <cstdint>
#include <exception>
#include <string>

#include "base/CodePage.h"
#include "base/DateTime.h"
#include "base/Exception.h"
#include "base/Validified.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "geometry/BinarySTLReader.h"
#include "qor/mastercam/HookParameters.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/PartFileCache.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/regeneration/background/RegenerationTaskManager.h"
#include "qor/regeneration/preparation/FacetAnalyzer.h"

namespace {

constexpr Message ANALYSIS_FAILED("Failed to analyze external stereolithography.");

// The stored operation identifier beside the version stamp.
constexpr ParameterID kOperationIdEntry{10011};

// Until the preparation has run to its end, a worker waiting for the geometry
// must not wait for ever: however the preparation is left early (an answer of
// false or an exception), the regeneration is failed and the worker released,
// so that it ends at once and the session can join it.
class WorkerRelease {
public:
    explicit WorkerRelease(Regenerate& regeneration) : regeneration_(regeneration) {}
    ~WorkerRelease() {
        if (!done_) {
            regeneration_.setFailed();
            regeneration_.preparation.secondEvent.set();
        }
    }
    WorkerRelease(const WorkerRelease&) = delete;
    WorkerRelease& operator=(const WorkerRelease&) = delete;

    void done() { done_ = true; }

private:
    Regenerate& regeneration_;
    bool done_ = false;
};

// The box of the first stock file of rest material, kept in the operation's
// cache entry. A file without a binary STL's header is left alone.
void analyzeStock(Regenerate& regeneration, const std::u16string& path) {
    if (!hasSTLHeader(path)) {
        return;
    }
    FacetAnalyzer analyzer(&regeneration, toNarrow(path));
    STLFileInfo info;
    info.target = &analyzer;
    bool read = false;
    try {
        read = readBinarySTL(info, path);
    } catch (const Exception&) {
    } catch (const std::exception&) {
    }
    if (!read) {
        regeneration.addErrorMessage(getMessageText(ANALYSIS_FAILED));
        return;
    }
    regeneration.operationCache.stockBox = analyzer.getBoundingBox().getNiceBoundingBox();
}

}  // namespace

bool Regenerate::prepareGeometry() {
    WorkerRelease release(*this);
    preparation.geometryFlags = {};
    Validified<Parameters> loaded;
    if (!loadHookParameters(loaded, operationId).isValid()) {
        setFailed();
        preparation.secondEvent.set();
        endSession(false);
        return false;
    }
    parameters = std::move(*loaded);

    // The entry the cache holds for the operation, made and stored at once
    // when there is none.
    PartFileCache* cache = PartFileCache::getInstance();
    OperationCacheEntry entry = cache != nullptr ? cache->getEntry(operationId) : OperationCacheEntry();
    if (entry.operationId != operationId || operationId == 0) {
        entry = OperationCacheEntry(operationId);
        if (cache != nullptr) {
            cache->storeEntry(entry);
        }
    }
    operationCache = std::move(entry);

    if (operationCache.regenerationTime.getValue() < 1) {
        parameters.set(ParameterID::SURFACES_MODIFIED, true);
        parameters.set(ParameterID::CHAINS_MODIFIED, true);
    } else {
        parameters.updateGeometryChanges(operationId, operationCache.regenerationTime,
                                         operationCache.associationsOfSecond);
    }
    // The time is kept in the cache now: the entry is taken from the cache
    // again at the end, and the next preparation judges the geometry's changes
    // since this one, whether or not this one succeeds.
    operationCache.stampRegeneration();
    if (cache != nullptr) {
        cache->storeEntry(operationCache);
    }

    if (goOn()) {
        reportOperatingSystem();
    }
    if (goOn()) {
        checkInstallation();
    }
    if (goOn()) {
        preparation.dependencies = getDependencies();
    }
    if (goOn() && !preparation.dependencies.empty()) {
        double restData = operationCache.restData;
        if (!generateRestMaterial(preparation.dependencies, restData)) {
            return false;
        }
        operationCache.restData = restData;
        if (!preparation.restFiles.empty()) {
            analyzeStock(*this, preparation.restFiles.front());
        }
        if (cache != nullptr) {
            cache->storeEntry(operationCache);
        }
    }
    if (parameters.get<bool>(ParameterID::GEOMETRY_AUTO_ADD_ALL)) {
        MasterCam::Operation::updateSurfaces(operationId, false);
    }

    // The cache is decided before the geometry is written: a toolpath taken
    // from the cache needs no part STL. Without the cache's path (a road
    // that takes it only for its run) the run decides.
    preparation.regenerationLevel.reset();
    if (goOn() && !paths.cachePath.empty()) {
        decideRegenerationLevel();
        // An entry reset by the decision (Shift held) stays reset when the
        // entry is taken from the cache again below.
        if (cache != nullptr) {
            cache->storeEntry(operationCache);
        }
    }
    writeJobGeometry();

    // The STL writers have recorded their files in the cache's entry.
    if (cache != nullptr) {
        OperationCacheEntry written = cache->getEntry(operationId);
        if (written.operationId == operationId) {
            operationCache = std::move(written);
        }
    }
    // The parameters are written back before the worker goes on: a worker
    // that replays a cached toolpath at once writes the operation's NCI, whose
    // start depends on the record, while the write-back would still change it.
    updateOperation();
    release.done();
    preparation.secondEvent.set();
    joinWorkerIfDone();
    return true;
}

void Regenerate::updateOperation() {
    if (!goOn()) {
        return;
    }
    log.debug(u"Updating operation.");
    Parameters::stampVersion(parameters);
    parameters.set(kOperationIdEntry, static_cast<int32_t>(operationId));
    // Stored sets keep only the low 32 bits of the time (it wraps in about 72
    // minutes); whatever compares or shows the time takes the full one kept in
    // the cache entry.
    const DateTime now = DateTime::now();
    parameters.set(ParameterID::CREATION_TIME, static_cast<int32_t>(static_cast<uint32_t>(now.getValue())));
    operationCache.updateTime = now;
    // The set is not made the cached toolpath's set here: the run has yet to
    // compare it with the set the cached toolpath was made with.
    if (PartFileCache* cache = PartFileCache::getInstance()) {
        cache->storeEntry(operationCache);
    }

    // The operation's geometry counts as unchanged from now on; the run keeps
    // the flags of this preparation, which decide whether its cached
    // toolpath may still be used.
    Parameters written = parameters;
    written.set(ParameterID::SURFACES_MODIFIED, false);
    written.set(ParameterID::CHAINS_MODIFIED, false);
    mastercam::Operation operation(operationId);
    Parameters::exportToOperation(operation, written, true);
    preparation.preparedParameters = written;
    operation.setToolpathWritten(true);
    MasterCam::flush(operation);
}

void Regenerate::joinWorkerIfDone() {
    if (taskManager->isStarted() && taskManager->getStopEvent().isSignaled()) {
        taskManager->join();
    }
}
