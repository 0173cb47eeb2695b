#pragma once
// The regeneration of one host operation: one object carries one run from the
// moment the operation is chosen until its toolpath is in the host's NCI. It
// is the sink of the kernel's output (a KernelStream), what the progress
// display sees (a Session), and the owner of the operation's parameters,
// snapshot, log, intermediate file names, message queue and worker pool, and
// of the collections that geometry preparation fills for the kernel.
//
// Built and destroyed on the thread that owns it (the host's interface thread,
// or the host's worker for its toolpath object). During a run the stream slots
// and message operations run on the thread of the computation; messages cross
// threads only through the queue and its event, and the failed and aborting
// flags, which only ever go from false to true, are atomics polled by every
// thread.
//
// Which file does what, by stage, and which of the records below it uses
// (the operation's snapshot, parameters, cache entry, log and messages are
// used by nearly every file):
//   Regenerate.cpp                        construction, the message operations and their queue,
//                                         getReal, abort, the screen-saver guard
//                                         [clock flags chain dialogs]
//   background/BackgroundRun.cpp          isAsynchronous and its steps, waitForWorker, refresh,
//                                         showProgress [paths clock flags dialogs]
//   background/Generation.cpp             generate and its steps [paths clock flags dialogs preparation]
//   background/RegenerationTask.cpp       protectedRun
//   background/RegenerationTaskManager.cpp  the run's worker pool
//   background/CompletionEmail.cpp        sendCompletionEmail [clock]
//   cache/CacheDecision.cpp               the toolpath cache's decision and settings, the processing
//                                         time [paths clock flags preparation]
//   preparation/GeometryPreparation.cpp   prepareGeometry [paths preparation]
//   preparation/IntermediateFolder.cpp    lockIntermediateFolder [paths]
//   preparation/InputChecks.cpp           checkInstallation, checkInputFiles, failWithNativeException
//                                         [paths flags]
//   preparation/ChainExtraction.cpp       extractChains [preparation]
//   preparation/JobGeometry.cpp           writeJobGeometry and the job's STL [paths preparation]
//   preparation/Stereolithography.cpp     generateStereolithography [paths flags preparation]
//   preparation/WorkplaneStereolithography.cpp  transformSTL
//   preparation/ToolCheck.cpp             checkTool
//   rest/Dependencies.cpp                 getDependencies
//   rest/RestMaterial.cpp                 generateRestMaterial [paths flags preparation]
//   job/Run.cpp                           run and its parts but the kernel job
//                                         [paths flags chain dialogs preparation]
//   job/KernelJob.cpp                     runKernelJob and its steps [paths clock chain preparation]
//   job/TiltGeneration.cpp                generateTilt [paths]
//   job/LogHeader.cpp                     writeLogHeader, logModules [paths]
//   job/OperatingSystemReport.cpp         reportOperatingSystem
//   job/MessageDispatch.cpp               dispatchMessages, reportStatistics, reportCompletion,
//                                         removeIntermediateFiles [paths flags chain dialogs]
//   output/KernelOutput.cpp               the stream operations and the live preview
//                                         [flags chain dialogs]
//   output/NCIOutput.cpp                  writeNCI, keepToolpathCache [paths clock chain dialogs preparation]
//   output/NCIParameters.cpp              storeNCIParameters
// What only these files touch is private to the class (and to the records,
// whose private fields the class alone reads).

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/DateTime.h"
#include "base/Event.h"
#include "base/Handle.h"
#include "base/LogFile.h"
#include "base/MessageQueue.h"
#include "nc/NCMappingStream.h"
#include "nc/NCToolpath.h"
#include "qor/kernel/KernelUtility.h"
#include "qor/mastercam/OperationCacheEntry.h"
#include "qor/mastercam/OperationSnapshot.h"
#include "qor/parameters/Parameters.h"
#include "qor/regeneration/background/Session.h"
#include "qor/regeneration/job/KernelStream.h"
#include "qor/regeneration/job/ProcessorUsage.h"
#include "qor/regeneration/preparation/ChainCollections.h"

class GenerationDialog;
class GenerationDisplay;
class GenerationSheet;
class KernelClass;
class Matrix4x4;
class PartFileCache;
class RegenerationMessageTarget;
class StockSimulation;
class ToolpathCacheWriter;
class ToolpathReplay;
class ToolpathStreamOptimizationFilter;
namespace mastercam {
class BinaryNCIWriter;
class Operation;
}  // namespace mastercam

class Regenerate : public KernelStream, public Session {
public:
    // The regeneration's own worker pool (RegenerationTaskManager.h).
    class RegenerationTaskManager;

    // The period of the progress refresh, microseconds.
    static constexpr int64_t kRefreshInterval = 1000000;

    // Takes the snapshot and the document unit; cannot fail but by memory.
    explicit Regenerate(OperationSnapshot snapshot);
    // Ends the session (endSession without the log); never throws.
    virtual ~Regenerate();
    Regenerate(const Regenerate&) = delete;
    Regenerate& operator=(const Regenerate&) = delete;

    OperationSnapshot getOperationSnapshot() const { return snapshot; }
    uint32_t getOperationId() const { return operationId; }
    // "Go on": neither failed nor aborting.
    bool goOn() const { return !hasFailed() && !isAborting(); }
    // A length the kernel gives (millimetres) in the document unit.
    double toDocumentLength(double millimetres) const { return millimetres * millimetre; }

    // Stops the worker pool when it was started, closes the operation's
    // parameters dialog and ends its regenerating mark (RegenerationSheets.h),
    // closes the message event, and closes the log unless keepLog is set.
    void endSession(bool keepLog);
    // An error, warning or hint line in the operation's log, and in the
    // parameters dialog when one shows the run; interface thread only. A
    // warning is counted, and fails the run under "warnings as errors".
    void logError(const std::u16string& text);
    void logWarning(const std::u16string& text);
    void logHint(const std::u16string& text);

    // The messages of the run so far, in order of arrival.
    std::vector<QueuedMessage> getMessageHistory() const;
    // The queue through which any thread posts messages for the interface thread.
    const std::shared_ptr<MessageQueue>& getMessages() const { return messages; }
    // Creates the message event (manual reset); set whenever a message is queued.
    bool createMessageEvent();
    KernelStatus getStatus() const;

    // Chooses and locks the intermediate folder (kept by the part file's cache
    // between runs) and records it in intermediateFolder. Answers true; a
    // failure shows in hasFailed. Throws NullPointerException without the
    // add-in's context. The process's current folder is never changed.
    bool lockIntermediateFolder();
    // One whole regeneration on the calling thread, the host's interface
    // thread: parameters, cache entry, folder lock, the run on the
    // regeneration's worker, then the cache, the operation and the user told
    // of the outcome. True when the run neither failed nor was aborted. A
    // failed or aborted run leaves no cache file, a cache entry that matches
    // no parameter set and the operation marked dirty.
    bool generate();

    // The stages of a run, in the order generate and the host's worker call
    // them. isAsynchronous sets the run up (log, paths, dialogs, worker) and
    // answers whether it goes on (`asynchronous`: a run in the background,
    // which nobody waits for); prepareGeometry writes the job's geometry;
    // waitForWorker waits for the worker while the interface stays live; run
    // computes the toolpath on the calling thread; writeNCI writes it into
    // the operation's NCI. Each reports through the message operations.
    virtual bool isAsynchronous(bool asynchronous);
    // On the interface thread: loads the operation's parameters afresh, takes
    // its cache entry, reports the environment, collects the rest-material
    // sources and their stock, writes the job's files and chains, writes the
    // parameters back and then releases the worker (secondEvent). False only
    // when the parameters cannot be loaded (the session is then closed) or
    // rest material failed; either way the regeneration has failed and a
    // waiting worker is released. Other failures are messages: callers test
    // hasFailed. Throws std::out_of_range for a missing parameter.
    virtual bool prepareGeometry();
    virtual void waitForWorker();
    // On the worker: waits for the preparation (when one signals it) and
    // answers whether the run goes on.
    bool waitForPreparation();
    virtual void run();
    virtual void writeNCI();
    // writeNCI over the given toolpath in place of the kernel's: builds the NC
    // chain into the operation's NCI (the optimisation filter when the arc
    // filter settings ask for it, the binder, the mapping stream, the NCI
    // writer), replays the toolpath into this regeneration's stream
    // operations, ends the NCI and finishes the run: statistics, times, the
    // completion signal and e-mail, the intermediate files, the closing line,
    // the dialog told and the messages kept in the operation cache. The
    // writer always ends its document, whatever failed before; a set that
    // lacks a setting of the chain writes nothing and fails the run.
    void writeNCI(ToolpathReplay& toolpath);
    // Puts the copy written with the NCI in place as the toolpath cache and
    // keeps the set it was made with, and the file's stamp, in the
    // operation's cache entry; a copy that cannot be put in place leaves no
    // cache file.
    void keepToolpathCache(ToolpathCacheWriter& copy);
    // The NCI text parameters that label the operation's NCI (product, build,
    // strategy, tolerance, stock to leave, stepping, heights), handed to the
    // writer in their fixed order; a value the set lacks is left out, a
    // switch it lacks counts as off. False only for a null writer or a set
    // without a strategy, what was handed over staying with the writer.
    bool storeNCIParameters(mastercam::BinaryNCIWriter* writer);
    // The completion notice by e-mail when the preferences ask for it and the
    // run took long enough. Every problem is a warning of the run, never an
    // error or an exception; always answers true. The mail goes out in clear.
    bool sendCompletionEmail();

    // run with whatever escapes it turned into an error of the run (and the
    // failure signal under "beep on completion"), on the regeneration's
    // worker. Throws nothing.
    void protectedRun();

    // The parts of run. replayToolpathCache feeds the cached toolpath into the
    // run as if the kernel had computed it; checkBoundaries warns about
    // boundaries the strategy does not use as given; measureGeometry reports
    // the boxes of the geometry and the stock (and measures a user's STL);
    // runKernelJob completes the kernel's inputs, computes the toolpath with
    // the kernel and keeps it in kernelToolpath. Each reports through the
    // message operations.
    virtual void replayToolpathCache();
    void checkBoundaries();
    void measureGeometry();
    void runKernelJob();
    // The steps of runKernelJob, in its order. completeKernelInputs adds the
    // silhouette's boundaries, cleans and orients the machining boundaries,
    // moves the curves into the work plane and adds the fillets to the part
    // STL; loadRestStock loads the stock that rest material left or the stock
    // model; setAutomaticDepthLimits takes the depth limits from the part's
    // box; loadSurfaces loads the part and check STL as the strategy takes
    // them; handOverInputs hands over the positions, levels, boundaries and
    // curves and warns about those refused; setAndVerifyParameters sets the
    // kernel's parameters and reports a refusal of its verification;
    // pollKernel follows the started computation until it leaves, true when
    // it is done; collectKernelOutput takes its toolpath and warnings.
    // The first three answer false when a file the kernel reads could not be
    // written (an error of the run): the job goes no further.
    bool completeKernelInputs(int32_t unitIndex);
    bool addSilhouetteBoundaries(double tolerance);
    bool addFilletsToPart(double tolerance, int32_t unitIndex);
    void loadRestStock(KernelUtility::Kernel& kernel);
    void setAutomaticDepthLimits();
    void loadSurfaces(KernelUtility::Kernel& kernel, int32_t strategy);
    void handOverInputs(KernelUtility::Kernel& kernel, int32_t strategy);
    void setAndVerifyParameters(KernelUtility::Kernel& kernel, int32_t unitIndex);
    bool pollKernel(KernelUtility::Kernel& kernel, std::chrono::steady_clock::time_point started);
    void collectKernelOutput(KernelUtility::Kernel& kernel, int32_t unitIndex);
    // "check<id>.stl" in the intermediate folder.
    std::u16string checkStlPath() const;
    // The kernel computation a kernel job runs on: over the kernel library.
    virtual std::unique_ptr<KernelClass> createKernel();

    // A second kernel computation over `input` that adds the tool-axis tilt;
    // `output` is replaced by the tilted toolpath when the kernel delivered
    // one, which is what the answer says. Everything else is reported through
    // the message operations. Blocks for kernelPollInterval between polls.
    bool generateTilt(const std::vector<KernelUtility::ToolpathSegment>& input,
                      std::vector<KernelUtility::ToolpathSegment>& output);
    // The environment the toolpath is computed in, at the head of the log.
    void writeLogHeader();
    // One log line per loaded module: path, base address and size.
    void logModules();

    // Fills the chain collections from the operation's chains, in tool-plane
    // millimetres, pairing guide curves (unmatched ones are warned about).
    // Throws RuntimeException for operation 0 or a failed traversal and
    // std::out_of_range without a strategy.
    void extractChains(double tolerance);
    // Writes the operation's drive or check surfaces as a binary STL in
    // tool-plane millimetres. A part file (not check-only) is recorded in the
    // operation's cache entry with its tolerance, stamp, box and flat Z
    // levels; a check file records nothing and is written only when the
    // operation has check surfaces. Results are messages.
    void generateStereolithography(const std::u16string& file, double tolerance, bool driveSurfacesOnly,
                                   bool checkSurfacesOnly);
    // Drive surfaces only, in world millimetres, recording nothing.
    void generateStereolithography(const std::u16string& file, double tolerance);

    // Reads an STL of either form and writes it as a binary STL moved by the
    // matrix (the work plane). False, with the destination left as it was,
    // when the source reads as neither form or cannot be written anew.
    bool transformSTL(const std::u16string& source, const std::u16string& destination,
                      const Matrix4x4& matrix);

    // The stock files of rest material from the source operations, appended
    // to restFiles; restData is what the kernel is handed with them. False,
    // with the regeneration failed, when they cannot be made.
    virtual bool generateRestMaterial(const std::vector<OperationSnapshot>& sources, double& restData);
    // Unless the run failed or is aborting: the version, operation and time
    // stamp written into the parameters (the full time in the cache entry),
    // the parameters written into the operation with the geometry-changed
    // flags cleared there (the run keeps its own), and the operation marked
    // as holding a toolpath.
    void updateOperation();
    // Joins the worker pool when it was started and has been told to stop.
    void joinWorkerIfDone();

    // The file and chain steps of preparing the job's geometry: the STL paths
    // in the intermediate folder (or the user's STL copied there in the work
    // plane), the geometry flags, the input checks, the part and check STL
    // unless the part STL of an earlier run can be reused, and the chains.
    // Throws std::out_of_range for a missing parameter.
    void writeJobGeometry();
    // The STL step of writeJobGeometry: the user's file is reported and
    // checked, or the part STL is reused or written with the check STL.
    void writeJobStereolithography(bool external);
    // The part STL recorded for the operation is still the one at partPath,
    // written with this tolerance, and the surfaces have not changed since.
    bool canReusePartStl(double tolerance) const;
    // Geometry flags by index.
    static constexpr size_t GEOMETRY_ASSOCIATED = 0, SURFACES_REQUIRED = 1, DRIVE_GEOMETRY = 2,
                            CHECK_GEOMETRY = 3;

    // The level of reuse of the cached toolpath: 0 compute anew, 2 or more take
    // the toolpath from the cache (the comparison of the parameter sets). Shift
    // held resets the operation's cache entry; a changed or missing cache file
    // empties its stamp. Throws std::out_of_range without a rest-material source.
    int32_t getRegenerationLevel();
    // The decision for the toolpath cache, made once a run and kept in
    // regenerationLevel: 0 when a source operation was modified after this
    // one, otherwise getRegenerationLevel. The preparation makes it before it
    // writes the job's geometry, which a toolpath taken from the cache does
    // not need; a run that no preparation came before makes it itself.
    int32_t decideRegenerationLevel();
    // The toolpath cache of the operation: "cache<id>.raw" in the intermediate folder.
    std::u16string toolpathCachePath() const;
    // The host's worker road starts no session of the interface's road
    // (isAsynchronous): before its run it takes the start time and, as that
    // session does, the toolpath cache's switch and path (takeCacheSettings),
    // which its preparation takes too, to decide the cache before it writes
    // the geometry.
    void prepareWorkerRun();
    void takeCacheSettings();
    // Processor time of this regeneration (and of its further process),
    // microseconds.
    int64_t getProcessingTime() const;
    // The elapsed and processing times as h:mm:ss each, into `text` and returned.
    std::u16string getTimeText(std::u16string& text) const;
    bool succeeded() const { return goOn(); }

    // Reports, as messages, what is wrong or doubtful with the operation's
    // tool and linking heights. Throws std::out_of_range for a missing
    // parameter.
    void checkTool();
    // The operating-system lines of the environment report: a note when a
    // debugger is attached, the system's name and service pack in the log,
    // and the advice to install a service pack on generations that need one.
    void reportOperatingSystem();
    // Logs whether XML documents can be made; compares the library the host
    // loads with the installation's image (a differing copy warns, a missing
    // image fails the run); warns when the installation folder is not set or
    // does not exist. The reinstall hint follows each warning when hints are
    // shown.
    void checkInstallation();
    // Errors for a missing or unreadable stock model of rest material and a
    // missing or unreadable external part STL (partPath). Throws
    // std::out_of_range for a missing parameter.
    void checkInputFiles();
    // A native failure of the computation: marks it, reports the text as an
    // error and aborts the run.
    void failWithNativeException(const std::u16string& text);
    // The operations the rest material is taken from, in ascending order of
    // identifier, with a message for each decision; loops and invalid
    // dependencies are errors. Throws NullPointerException without the
    // add-in's context and std::out_of_range for a missing parameter.
    std::vector<OperationSnapshot> getDependencies();

    // Interface thread: writes every queued message to the log and, unless it
    // is log-only, to the parameters dialog; shown warnings are counted (and
    // fail the run with "warnings as errors").
    void dispatchMessages();
    // Queues the toolpath's size and move counts unless the run failed or is aborting.
    void reportStatistics();
    // Queues the closing line once per run, whichever thread closes it;
    // answers succeeded().
    bool reportCompletion();
    // Deletes the part STL and the job file as the "intermediate policy"
    // preference says.
    void removeIntermediateFiles();

    // Screen-saver suppression over all running regenerations of the process:
    // the first to start saves the time-out and turns the screen saver off
    // (when the "deny screen saver" preference asks for it), the last to end
    // restores it. A forced release first brings a count above 1 down to 1.
    static void acquireScreenSaverGuard();
    static void releaseScreenSaverGuard(bool force);
    static uint32_t getScreenSaverGuardCount();

    // ToolpathStream: the computed toolpath goes on into the output stream
    // (the NC chain) while one is set.
    bool begin() override;
    bool toolChange() override;
    bool beginPass() override;
    bool dwell(double seconds) override;
    bool move(const Vector3D& to, int type) override;
    bool arc(const Vector3D& center, const Vector3D& to, const Vector3D& normal, int type) override;
    bool move5D(const Vector3D& to, const Vector3D& direction, int type) override;
    bool setIntegerParameter(const char* name, int value) override;
    bool setFloatParameter(const char* name, double value) override;
    bool setStringParameter(const char* name, const char* value) override;
    bool setWideStringParameter(const char* name, const char16_t* value) override;
    bool end() override;

    // KernelStream
    bool setStatus(const KernelStatus& status) override;
    bool keepGoing() override { return goOn(); }
    bool beginToolpath() override;
    bool endToolpath() override;
    bool addDebugMessage(const std::u16string& text) override;
    bool addErrorMessage(const std::u16string& text) override;
    bool addWarningMessage(const std::u16string& text) override;
    bool addInformationMessage(const std::u16string& text, int32_t logOnly) override;
    bool addHintMessage(const std::u16string& text) override;
    bool setKernelInfo(const void* record) override;
    bool hasFailed() const override { return flags.failed.load(std::memory_order_acquire); }
    bool isAborting() const override { return flags.aborting.load(std::memory_order_acquire); }

    // Session: on the interface thread, keeps the windows alive, delivers the
    // queued messages and, at most once a second, updates the generation page.
    void refresh() override;
    // Stops the worker pool (a worker that has not taken the task ends without
    // running it), marks the run aborting, stops a running rest-material
    // simulation and wakes the waiters. Harmless when repeated.
    void abort() override;

    // The periodic display: times, processor and memory status on the
    // generation page, and the stage's task there; in the wait loop
    // (`waiting`) also in the generation dialog or the host's prompt area.
    void showProgress(bool waiting);
    // Whether the refresh period has passed since the last display; restarts it.
    bool refreshDue();
    // The line "Operation %1 - %2" naming the operation and its strategy.
    std::u16string getOperationTitle() const;

    // A real of the run's set; an entry the set lacks (the 2D sets hold no
    // tolerance) is the built-in value of its strategy in the document unit,
    // with a trace line. Throws std::out_of_range without a strategy or when
    // no strategy has a built-in value.
    double getReal(ParameterID id) const;

    // Marks the run failed (a step that reports its own message).
    void setFailed() { flags.failed.store(true, std::memory_order_release); }

    std::unique_ptr<RegenerationTaskManager> taskManager;
    // The computed passes are drawn live while the run writes them.
    bool fragmentsShown = false;
    // Length of one millimetre in the document unit: 1/25.4 in an inch document.
    double millimetre = 1.0;
    // The run's state, polled by every thread (the atomic flags only ever go
    // from false to true), and its switches.
    struct Flags {
        std::atomic<bool> aborting{false};
        std::atomic<bool> nativeFailure{false};
        std::atomic<bool> errorReported{false};
        // The toolpath cache is kept and read (the preference, taken by
        // isAsynchronous or takeCacheSettings).
        bool cacheData = false;
        // Progress phase: 0 initialising, 1 importing from the cache, 2 to 7
        // geometry preparation and the kernel run, 8 after begin, 10 after end.
        std::atomic<int32_t> streamState{0};

    private:
        friend class Regenerate;
        std::atomic<bool> failed{false};
        // The closing line is queued (reportCompletion).
        std::atomic<bool> completionReported{false};
        // The argument of isAsynchronous: a run in the background leaves the
        // host's status bar alone.
        bool silent = false;
    } flags;
    OperationSnapshot snapshot;
    uint32_t operationId = 0;
    Parameters parameters;
    OperationCacheEntry operationCache;
    // The files of the run: set up by isAsynchronous and lockIntermediateFolder,
    // read by every stage.
    struct Paths {
        std::u16string intermediateFolder;
        // The kernel's job file, the part and check STL, the toolpath cache.
        std::u16string jobPath;
        std::u16string partPath;
        std::u16string checkPath;
        std::u16string cachePath;
        // The intermediate folder's lock when there is no part-file cache to keep it.
        Handle lockFile;

    private:
        friend class Regenerate;
        // The add-in's folder and the log, for the log's header.
        std::u16string moduleFolder;
        std::u16string logPath;
    } paths;
    // The run's times and the bounds of its waits: set by isAsynchronous (or
    // prepareWorkerRun), read by the progress display, the kernel job, the
    // cache decision, the completion e-mail and writeNCI.
    struct Clock {
        DateTime startTime;
        DateTime lastRefresh;
        int64_t refreshInterval = kRefreshInterval;
        // Milliseconds between two polls of a running kernel computation, at the
        // most: the first polls come sooner (see kernelPollWait).
        int64_t kernelPollInterval = 2000;
        // Bound of the mail server's connection and of each of its replies, microseconds.
        int64_t mailTimeout = 30000000;
        // Bound of the whole exchange with the mail server, microseconds: a server
        // that answers each line just in time holds the run's end no longer.
        int64_t mailDeadline = 30000000;
        uint32_t processorCount = 0;
        // Processor time of the further process, processor time at the start,
        // and the elapsed and processing times of this run once it succeeded
        // (microseconds).
        std::array<int64_t, 4> timing{};

    private:
        friend class Regenerate;
        ProcessorUsage processorUsage{0};
        // The further process whose processor time counts as the run's.
        Handle extraProcess;
    } clock;
    // The wait before the next poll of a kernel computation running for
    // `elapsed`: a tenth of that, from 10 ms up to kernelPollInterval, so that
    // a short computation is not kept waiting for the full interval after it ended.
    std::chrono::milliseconds kernelPollWait(std::chrono::steady_clock::duration elapsed) const;
    std::array<uint8_t, kKernelInfoSize> kernelInfo{};
    LogFile log;
    uint32_t warningCount = 0;
    // The rest-material simulation while it runs, for abort; under processMutex.
    StockSimulation* runningSimulation = nullptr;
    Event messageEvent;
    // The windows that show the run, chosen by isAsynchronous, fed by the
    // progress display and the message dispatch, closed by the end of the run.
    struct Dialogs {
        // The open parameters dialog that shows the run; null when none does.
        RegenerationMessageTarget* parametersSheet = nullptr;
        // The same sheet's generation page; null when no sheet shows the run.
        GenerationSheet* generationSheet = nullptr;
        // The small progress dialog of a run that shows no sheet; null without one.
        std::unique_ptr<GenerationDialog> generationDialog;
        // What shows the run besides the messages; null when nothing does.
        GenerationDisplay* generationDisplay = nullptr;
    } dialogs;

    // The way of the toolpath into the NCI: what the kernel computed or the
    // cache holds, the NC chain writeNCI builds and the stream operations
    // (KernelOutput.cpp) feed, its statistics, and the live preview.
    struct OutputChain {
        // The head of the NC chain; moves are passed on into it.
        ToolpathStream* output = nullptr;
        std::unique_ptr<ToolpathStreamOptimizationFilter> optimizationFilter;
        // The toolpath the kernel computed, millimetres, for the NCI output.
        std::vector<KernelUtility::ToolpathSegment> kernelToolpath;
        NCMappingStream::Stats statistics;
        // The moves of the live preview, in the document unit.
        NCToolpath::Fragment previewFragment;

    private:
        friend class Regenerate;
        // When set (a toolpath taken from the cache), writeNCI replays it in place
        // of the kernel's segments.
        std::unique_ptr<ToolpathReplay> cachedToolpath;
        // While writeNCI writes the toolpath: its copy into the toolpath cache.
        ToolpathCacheWriter* cacheCopy = nullptr;
        bool firstMove = true;
        bool previewActive = false;
    } chain;
    // What the preparation (prepareGeometry and its stages) hands the run:
    // the cache decision, the rest-material sources and stock files, the
    // geometry's flags, levels and chains, the set it wrote, and the signal
    // that releases the worker.
    struct Preparation {
        // The decision of decideRegenerationLevel, once made.
        std::optional<int32_t> regenerationLevel;
        std::vector<OperationSnapshot> dependencies;
        std::vector<std::u16string> restFiles;
        // By GEOMETRY_ASSOCIATED, SURFACES_REQUIRED, DRIVE_GEOMETRY, CHECK_GEOMETRY.
        std::array<bool, 4> geometryFlags{};
        std::vector<double> flatZLevels;
        ChainCollections collections;
        // The set as the preparation wrote it into the operation, before the run
        // completes it: what a toolpath cached by this run is made with.
        Parameters preparedParameters;
        // Set once the geometry is prepared, for the worker waiting on it.
        Event secondEvent;
    } preparation;

protected:
    // A message into the run's history; and onto the queue for the interface
    // thread, setting the message event.
    void keepMessage(const QueuedMessage& message);
    void postMessage(const QueuedMessage& message);

private:
    // The steps of generate, in its order: the operation's parameters loaded
    // afresh (false, the session closed, when they cannot be), its cache entry
    // taken or made, the preparation and the worker's run, the run closed
    // (its sheet finished, the live toolpaths cleared), the outcome kept in
    // the operation and the cache, the run's windows closed.
    bool loadRunParameters();
    void takeCacheEntry(PartFileCache* cache);
    void runPreparationAndWorker();
    void closeRun();
    void keepOutcome(mastercam::Operation& operation, PartFileCache* cache);
    void closeRunWindows();
    // The steps of isAsynchronous: the run begun (display mode, live
    // toolpaths, the batch's abort mark), the display chosen (true: the small
    // dialog or the prompt area instead of the sheet), the geometry changes
    // since the last run, the log opened, the progress shown and the worker
    // started (false when either cannot be).
    void beginRun(bool asynchronous, PartFileCache* cache);
    bool chooseSimpleDisplay(bool asynchronous, PartFileCache* cache);
    void takeGeometryChanges(PartFileCache* cache);
    void openRunLog(bool dialogSuppressed);
    bool openProgressDisplay(bool simple);
    bool startWorker();

    // The live fragment's additions, in the document unit: a point, a
    // five-axis point with its axis, an arc as points within a share of the
    // strategy's tolerance (only its end point when the fragment is empty).
    void addLivePoint(const Vector3D& point);
    void addLivePoint5D(const Vector3D& point, const Vector3D& axis);
    void addLiveArc(const Vector3D& center, const Vector3D& to, const Vector3D& normal);
    // The live display of a move (with its tool axis for a five-axis move)
    // and of an arc: the fragment continued in the toolpath it is shown in.
    void showLiveMove(const Vector3D& to, const Vector3D* axis, int type);
    void showLiveArc(const Vector3D& center, const Vector3D& to, const Vector3D& normal, int type);
    bool queueMessage(int32_t kind, const std::u16string& text, int32_t flag);

    std::thread::id creatorThread;
    std::shared_ptr<MessageQueue> messages;
    mutable std::mutex mutex_;  // messageHistory_, status_
    std::vector<QueuedMessage> messageHistory_;
    KernelStatus status_;
};
