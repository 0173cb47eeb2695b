// Whether a regeneration may take its toolpath from the cache, and the
// regeneration's clock.

#include <algorithm>
#include <cstdio>
#include <exception>

#include "base/DateTime.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/TextConversion.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "base/system/Path.h"
#include "base/system/Process.h"
#include "qor/Options.h"
#include "qor/parameters/ParameterComparison.h"
#include "qor/regeneration/Regenerate.h"

namespace {

constexpr Message CACHE_OVERRIDDEN("Toolpath generation from cache overridden by user.");
constexpr Message TIME_TEXT("Elapsed time %1:%2:%3, processing time approximately %4:%5:%6");

// The key code of either Shift key.
constexpr uint32_t SHIFT_KEY = 2;
// The rest-material source that takes the stock from earlier operations.
constexpr int32_t REST_FROM_OPERATIONS = 1;

// An hour is 3,600,000,000 microseconds, more than 32 bits hold, so the whole chain is computed in
// int64_t.
constexpr int64_t MICROSECONDS_PER_SECOND = 1000000;
constexpr int64_t MICROSECONDS_PER_MINUTE = 60 * MICROSECONDS_PER_SECOND;
constexpr int64_t MICROSECONDS_PER_HOUR = 60 * MICROSECONDS_PER_MINUTE;

// The contains test comes first because a parameter set may lack the switch; a missing one counts
// as false.
bool isSetAndTrue(const Parameters& parameters, ParameterID id) {
    return parameters.contains(id) && parameters.get<bool>(id);
}

// A host time as a local date and time; a time the host could not tell
// shows as unknown rather than as a date near the clock's origin.
std::u16string modificationText(const DateTime& time) {
    return time.getValue() > 0 ? time.toLocal().toLongText() : std::u16string(u"unknown");
}

// Pads to at least two digits: 7 gives "07", 123 stays "123". The longest 64-bit value takes 20
// characters and the terminator, which fits the 24 bytes.
std::u16string twoDigits(int64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(value));
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

}  // namespace

// The id keeps the operations' files apart in the shared folder: operation 12 gets cache12.raw.
std::u16string Regenerate::toolpathCachePath() const {
    return combinePath(paths.intermediateFolder, u"cache" + toText(operationId) + u".raw");
}

// Has to run before getRegenerationLevel, which reads both members set here.
void Regenerate::takeCacheSettings() {
    flags.cacheData = Options::options().getCacheData();
    paths.cachePath = toolpathCachePath();
}

void Regenerate::prepareWorkerRun() {
    // Zero means no start was taken yet. A start already set is kept, so the elapsed time in
    // getTimeText counts from the earlier moment.
    if (clock.startTime.getValue() == 0) {
        clock.startTime = DateTime::now();
    }
    takeCacheSettings();
}

int32_t Regenerate::decideRegenerationLevel() {
    // A source operation changed since this operation was last updated
    // rules out the cache. Both sides are full host times: the stored
    // update stamp keeps only the low 32 bits of a clock and tells no date.
    addDebugMessage(format(u"Operation %1 was modified at %2.", snapshot.index,
                           modificationText(snapshot.modificationTime)));
    bool modified = false;
    for (const OperationSnapshot& source : preparation.dependencies) {
        addDebugMessage(format(u"Operation %1 was modified at %2.", source.index,
                               modificationText(source.modificationTime)));
        // An equal time does not count as a change. The loop goes on after the first newer source
        // so that each source still gets its debug line.
        if (source.modificationTime.getValue() > snapshot.modificationTime.getValue()) {
            modified = true;
        }
    }
    // With a newer source the other checks are skipped altogether, including their side effects on
    // the cache stamp and on operationCache.
    preparation.regenerationLevel = modified ? 0 : getRegenerationLevel();
    return *preparation.regenerationLevel;
}

// Runs through the conditions that rule the cache out, each answering 0, and compares the current
// parameters with the cached ones only when all of them are passed. The comparison's result is
// then the level.
int32_t Regenerate::getRegenerationLevel() {
    if (!flags.cacheData) {
        return 0;
    }
    if (isSetAndTrue(parameters, Parameters::SURFACES_MODIFIED) ||
        isSetAndTrue(parameters, Parameters::CHAINS_CHANGED)) {
        return 0;
    }
    // Holding Shift also resets operationCache, while the checks before it leave the cached data
    // alone.
    if (isKeyDown(SHIFT_KEY)) {
        addInformationMessage(getMessageText(CACHE_OVERRIDDEN), 0);
        operationCache.reset();
        return 0;
    }
    const int32_t restSource = parameters.get<int>(Parameters::REST_MATERIAL_SOURCE);
    // The file on disk is not the one the stamp describes, so the stamp is emptied. This precedes
    // the rest-material check, so a stale stamp is dropped for those operations too.
    if (!operationCache.cacheStamp.matches(paths.cachePath)) {
        operationCache.cacheStamp = FileStamp();
        return 0;
    }
    if (restSource == REST_FROM_OPERATIONS) {
        return 0;
    }
    // The cache only saves work, so an exception while comparing costs a warning and level 0, not
    // the run.
    try {
        if (!operationCache.parametersCached) {
            log.write(u"parameters have not been cached for operation");
            return 0;
        }
        const Parameters cached = operationCache.parameters;
        const auto level = static_cast<int32_t>(compareParameters(parameters, cached));
        log.write(format(u"Regeneration level: %1", level));
        log.write(u"Using cache for operation");
        return level;
    } catch (const Exception&) {
    } catch (const std::exception&) {
    }
    log.warning(std::string_view("failed to check validity of cache"));
    return 0;
}

// The extra process is asked for its current CPU time while its handle is open; otherwise
// timing[0] stands in. With 9 s of its own, 4 s extra and 3 s in timing[1], the answer is 10 s.
int64_t Regenerate::getProcessingTime() const {
    const auto own = static_cast<int64_t>(Process::getCurrent().getCpuTime());
    const int64_t extra = clock.extraProcess.isOpen()
                              ? static_cast<int64_t>(Process(clock.extraProcess).getCpuTime())
                              : clock.timing[0];
    return own + extra - clock.timing[1];
}

// The text goes both into the argument and into the result. Hours are neither padded nor wrapped:
// 3,725,000,000 microseconds give 1 hour, 62 % 60 = 2 minutes and 3725 % 60 = 5 seconds, shown as
// 1:02:05.
std::u16string Regenerate::getTimeText(std::u16string& text) const {
    const int64_t elapsed = currentTimeMicroseconds() - clock.startTime.getValue();
    const int64_t processing = getProcessingTime();
    auto hours = [](int64_t t) { return t / MICROSECONDS_PER_HOUR; };
    auto minutes = [](int64_t t) { return twoDigits((t / MICROSECONDS_PER_MINUTE) % 60); };
    auto seconds = [](int64_t t) { return twoDigits((t / MICROSECONDS_PER_SECOND) % 60); };
    text = formatMessage(TIME_TEXT, hours(elapsed), minutes(elapsed), seconds(elapsed), hours(processing),
                         minutes(processing), seconds(processing));
    return text;
}
