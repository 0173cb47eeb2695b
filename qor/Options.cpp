/*
 * Carries the preferences between the in-memory record and the current user's registry. Tables
 * pair stored names with pointers to members of Values, and load and save walk the same tables, so
 * one new row is enough for a value to be both read and written. Both work on a copy of the record
 * and hold the lock only while copying, not during registry access. The two switches at the end
 * bypass the record and go to the registry at each call.
 */
#include "qor/Options.h"

#include "base/system/Registry.h"
#include "qor/Product.h"

namespace {

using Values = Options::Values;

// Where a value lives: the "options" subkey, or the product key itself.
enum class Place { OPTIONS, PRODUCT };

struct FlagRow {
    const char16_t* name;
    // A pointer to member: `values.*row.field` reaches the field in whichever Values object the
    // loop works on, so one constant table serves both load and save.
    bool Values::*field;
    // What load takes when the value is missing or not a number.
    bool ifMissing;
};

struct NumberRow {
    const char16_t* name;
    uint32_t Values::*field;
    uint32_t ifMissing;
    // A stored number above it loads as `aboveLimit`.
    uint32_t limit;
    // Chosen per row, not always the limit itself: a stored 7 loads as 3 for "check updates" but
    // as 0 for "kernel folder selection". A stored 3 passes unchanged in both, since only numbers
    // above the limit are replaced.
    uint32_t aboveLimit;
};

struct TextRow {
    const char16_t* name;
    std::u16string Values::*field;
    const char16_t* ifMissing;
    Place place;
};

// Two stored values fill one field here. There is no column for missing values because load takes
// them from a fresh Values.
struct FormatRow {
    const char16_t* style;
    const char16_t* color;
    Options::MessageFormat Values::*field;
};

// Where the value taken for a missing one differs from the built-in value
// ("show geometry", "allow multi threading", "stylesheet folder"), the
// registry value's column holds.
const FlagRow FLAGS[] = {
    {u"show fragments", &Values::showFragments, true},
    {u"auto open messages", &Values::autoOpenMessages, false},
    {u"beep on completion", &Values::beepOnCompletion, true},
    {u"send email on completion", &Values::sendEmailOnCompletion, false},
    {u"show duplicate key accelerators", &Values::showDuplicateKeyAccelerators, false},
    {u"show tool tips", &Values::showToolTips, true},
    {u"ask before removal", &Values::askBeforeRemoval, true},
    {u"show generation dialog", &Values::showGenerationDialog, true},
    {u"automatically select surfaces", &Values::automaticallySelectSurfaces, true},
    {u"deny screen saver", &Values::denyScreenSaver, false},
    {u"enter as tab", &Values::enterAsTab, false},
    {u"flip spinning direction", &Values::flipSpinningDirection, false},
    {u"cycle on accelerator", &Values::cycleOnAccelerator, true},
    {u"beep on failed action", &Values::beepOnFailedAction, false},
    {u"trade memory for cpu", &Values::tradeMemoryForCpu, true},
    {u"connect to internet server", &Values::connectToInternetServer, false},
    {u"render tool in dialog", &Values::renderToolInDialog, true},
    {u"keep module resident", &Values::keepModuleResident, true},
    {u"assume unmodified solids", &Values::assumeUnmodifiedSolids, false},
    {u"show tool view", &Values::showToolView, true},
    {u"show geometry", &Values::showGeometry, true},
    {u"show boundaries", &Values::showBoundaries, false},
    {u"show toolpath moves", &Values::showToolpathMoves, true},
    {u"show toolpath end points", &Values::showToolpathEndPoints, false},
    {u"show toolpath tool changes", &Values::showToolpathToolChanges, false},
    {u"show toolpath with occlusion", &Values::showToolpathWithOcclusion, true},
    {u"store nci parameters", &Values::writeNCIParameters, true},
    {u"reuse stl", &Values::reuseStl, false},
    // The stored name keeps its spelling: earlier versions wrote it so.
    {u"allow fpu otimizations", &Values::allowFpuOptimizations, true},
    {u"beta mode", &Values::betaMode, false},
    {u"allow multi threading", &Values::allowMultiThreading, true},
    {u"warnings as errors", &Values::warningsAsErrors, false},
    {u"show hints", &Values::showHints, true},
    {u"cache data", &Values::cacheData, true},
};

// No uint32_t is greater than this, so in rows that use it `aboveLimit` is never taken.
constexpr uint32_t NO_LIMIT = UINT32_MAX;

// "arc filter" is not among them: save writes it by its own rule.
const NumberRow NUMBERS[] = {
    {u"email minimum completion time", &Values::emailMinimumCompletionTime, 5, NO_LIMIT, 0},
    {u"kernel folder selection", &Values::kernelFolderSelection, 0, 3, 0},
    {u"check updates", &Values::checkUpdates, 0, 3, 3},
    {u"intermediate policy", &Values::intermediatePolicy, 2, 2, 2},
    {u"sort tools by field", &Values::sortToolsByField, 0, NO_LIMIT, 0},
};

const TextRow TEXTS[] = {
    {u"editor", &Values::editor, u"VARNOEdit.exe", Place::OPTIONS},
    {u"sender of email", &Values::senderOfEmail, u"", Place::OPTIONS},
    {u"recipient of email", &Values::recipientOfEmail, u"", Place::OPTIONS},
    {u"smtp server", &Values::smtpServer, u"", Place::OPTIONS},
    {u"kernel folder one", &Values::kernelFolderOne, u"", Place::OPTIONS},
    {u"kernel folder two", &Values::kernelFolderTwo, u"", Place::OPTIONS},
    {u"kernel folder three", &Values::kernelFolderThree, u"", Place::OPTIONS},
    {u"intermediate folder", &Values::intermediateFolder, u"qor", Place::PRODUCT},
    {u"stylesheet folder", &Values::stylesheetFolder, u"stylesheets", Place::PRODUCT},
    {u"locale folder", &Values::localeFolder, u"locales", Place::PRODUCT},
};

// The colours load as stored; a missing one takes the built-in value.
const FormatRow FORMATS[] = {
    {u"error style", u"error color", &Values::errorFormat},
    {u"warning style", u"warning color", &Values::warningFormat},
    {u"information style", u"information color", &Values::informationFormat},
    {u"hint style", u"hint color", &Values::hintFormat},
};

constexpr const char16_t* ARC_FILTER = u"arc filter";
constexpr uint32_t ARC_FILTER_IF_MISSING = 2;

struct Keys {
    RegistryKey product;
    RegistryKey options;
};

Keys openKeys(RegistryKey::Access access) {
    Keys keys;
    keys.product = RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey(), access,
                                     RegistryKey::kDefaultView);
    // The subkey is opened through the product key, so that one has to be open first; when it is
    // not, `options` stays as default-constructed.
    if (!keys.product.isNull()) {
        keys.options = keys.product.openSubKey(u"options", access, RegistryKey::kDefaultView);
    }
    return keys;
}

// Returns a reference into the caller's Keys, which must outlive its use.
RegistryKey& keyOf(Keys& keys, Place place) { return place == Place::PRODUCT ? keys.product : keys.options; }

// A switch read at each use: a missing or unreadable value counts as on.
bool readSwitch(const char16_t* name) {
    Keys keys = openKeys(RegistryKey::kRead);
    return keys.options.getBoolean(name).valueOr(true);
}

}  // namespace

Options& Options::options() {
    // Built on the first call, which C++ makes safe between threads; it holds the built-in values
    // until load runs.
    static Options record;
    return record;
}

Options& Options::operator=(const Options& other) {
    // The right side is copied under its own lock, which is released before set takes this one.
    // Two records assigned to each other from two threads therefore cannot deadlock.
    if (this != &other) {
        set(other.get());
    }
    return *this;
}

Options::Values Options::get() const {
    std::lock_guard lock(mutex_);
    return values_;
}

void Options::set(const Values& values) {
    // The mutex is not recursive: code that already holds it must not call get, set, load or save.
    std::lock_guard lock(mutex_);
    values_ = values;
}

void Options::load() {
    Keys keys = openKeys(RegistryKey::kRead);
    // Starting from the current record keeps the fields that have no row: previousDialogPage,
    // useDebugKernel and debugFormat. Starting from a new Values would reset them on every load.
    Values values = get();
    for (const FlagRow& row : FLAGS) {
        values.*row.field = keys.options.getBoolean(row.name).valueOr(row.ifMissing);
    }
    for (const NumberRow& row : NUMBERS) {
        const uint32_t stored = keys.options.getInteger(row.name).valueOr(row.ifMissing);
        values.*row.field = stored > row.limit ? row.aboveLimit : stored;
    }
    // Read whatever the beta mode is; the beta rule is applied in save.
    values.arcFilter = keys.options.getInteger(ARC_FILTER).valueOr(ARC_FILTER_IF_MISSING);
    for (const FormatRow& row : FORMATS) {
        MessageFormat& format = values.*row.field;
        // Taken from a new Values, not from `values`, which may carry changes made in this
        // session. Style and colour fall back separately: with only "error style" missing, the
        // style becomes BOLD and the stored colour is kept.
        const MessageFormat builtIn = Values().*row.field;
        format.style = keys.options.getInteger(row.style).valueOr(builtIn.style);
        format.color = keys.options.getInteger(row.color).valueOr(builtIn.color);
    }
    for (const TextRow& row : TEXTS) {
        // Texts are taken as stored: an expandable text keeps its references.
        values.*row.field = keyOf(keys, row.place).getText(row.name).valueOr(row.ifMissing);
    }
    set(values);
}

void Options::save() const {
    // One copy serves the whole save, so all values written belong to the same state of the record
    // even if a setter runs meanwhile.
    const Values values = get();
    Keys keys = openKeys(RegistryKey::kReadWrite);
    for (const FlagRow& row : FLAGS) {
        keys.options.setInteger(row.name, values.*row.field ? 1 : 0);
    }
    for (const NumberRow& row : NUMBERS) {
        // Limits are not applied here but on the next load: an intermediate policy of 9 is written
        // as 9 and comes back as 2.
        keys.options.setInteger(row.name, values.*row.field);
    }
    // With beta mode off, a record holding 1 stores 2, so the choice of 1 lasts only until the
    // next load.
    keys.options.setInteger(ARC_FILTER, values.betaMode ? values.arcFilter : ARC_FILTER_IF_MISSING);
    for (const FormatRow& row : FORMATS) {
        const MessageFormat& format = values.*row.field;
        keys.options.setInteger(row.style, format.style);
        keys.options.setInteger(row.color, format.color);
    }
    for (const TextRow& row : TEXTS) {
        keyOf(keys, row.place).setText(row.name, values.*row.field);
    }
}

bool Options::getUseNewRest() { return readSwitch(u"use new rest"); }

bool Options::getUseSolidTriangulation() { return readSwitch(u"use solid triangulation"); }
