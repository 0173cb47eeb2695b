// The geometry page's stereolithography section: which triangle model the
// kernel machines (the operation's part file, triangulated at the machining
// tolerance times the ratio, or an external STL file), the file's size, date
// and path, and the commands that choose, repair, invalidate and export.

#include "base/Exception.h"
#include "base/TextConversion.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "base/system/Files.h"
#include "base/system/Path.h"
#include "base/system/Registry.h"
#include "geometry/ASCIISTLReader.h"
#include "geometry/BinarySTLReader.h"
#include "mfcutil/widgets/FileDialogs.h"
#include "mfcutil/widgets/MessageBoxes.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "qor/ApplicationContext.h"
#include "qor/Product.h"
#include "qor/mastercam/OperationCacheEntry.h"
#include "qor/mastercam/PartFileCache.h"
#include "qor/parameters/Parameters.h"
#include "qor/ui/pages/common/GeometryPropertyPage.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"
#include "qor/ui/sheet/StereolithographyExport.h"

namespace ui = platform::ui;

namespace {

const Message STL_SELECT_SOURCE = "Select stereolithography source";
const Message STL_EXPORT = "Export stereolithography";
const Message STL_REPAIR_CAPTION = "Repair stereolithography";
const Message STL_REPAIR_QUESTION =
    "The number of triangles in the header of '%1' does not agree with its length. Do you want to rewrite "
    "its "
    "header and cut the file after its last whole triangle?";
const Message STL_REPAIR_FAILED = "The file '%1' could not be repaired: it cannot be written.";
const Message STL_STILL_UNREADABLE =
    "The header of '%1' now agrees with its length, but its triangles still cannot be read.";

// Begins with the separator because it is appended directly to the product's registry key.
constexpr char16_t UI_KEY[] = u"\\ui";
// Two value names, so that choosing a source and exporting each remember their own folder.
constexpr char16_t GEOMETRY_FOLDER[] = u"geometry folder";
constexpr char16_t EXPORT_FOLDER[] = u"import and export folder";
// In per cent, as the field shows it, while the parameter holds a fraction. The spin's limits
// below state the same range and must change with it.
constexpr char16_t RATIO_CONSTRAINT[] = u"(value >= 5) && (value <= 95)";
constexpr double RATIO_MINIMUM = 5;
constexpr double RATIO_MAXIMUM = 95;
constexpr double PERCENT = 100.0;
constexpr double TOLERANCE_LIMIT = 1000000.0;
constexpr uint64_t KILOBYTE = 1024;

// Lies under the current user's key, so the remembered folders differ from user to user.
RegistryKey openUiKey(RegistryKey::Access access) {
    return RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey() + UI_KEY, access,
                             RegistryKey::kDefaultView);
}

// A value that cannot be read gives an empty folder, so the first use of a dialog needs no special
// case.
std::u16string storedFolder(const char16_t* name) {
    const Validified<std::u16string> folder = openUiKey(RegistryKey::kRead).getText(std::u16string(name));
    return folder.isValid() ? *folder : std::u16string();
}

void storeFolder(const char16_t* name, const std::u16string& folder) {
    openUiKey(RegistryKey::kWrite).setText(std::u16string(name), folder);
}

// The number, and from 1 KB on its short form: "1023", "1024 (1.00 KB)".
std::u16string sizeText(uint64_t size) {
    std::u16string text = toText(static_cast<unsigned long long>(size));
    if (size >= KILOBYTE) {
        text += u" (" + toByteCountText(static_cast<int64_t>(size)) + u")";
    }
    return text;
}

bool hasStlEnding(const std::u16string& path) {
    std::u16string extension = getExtension(path);
    for (char16_t& c : extension) {
        // Lowers ASCII letters alone, so the result does not depend on the locale: ".STL" and
        // ".Stl" both match.
        c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    }
    return extension == u".stl";
}

// Only binary STL files that read but whose count disagrees with their length
// are repaired; a text STL names no count, and a repair rewrites the file.
bool canRepair(const std::u16string& path) {
    // The ending is tested first, so a file with another name is not looked into at all.
    return hasStlEnding(path) && hasSTLHeader(path) && !isASCIISTL(path) && !isCompleteBinarySTL(path);
}

// Takes the facets of a read and keeps none: whether the whole file reads is all that counts.
class DiscardedFacets final : public FacetStream {
public:
    bool begin() override { return true; }
    bool addFacets(const Facet*, size_t) override { return true; }
    bool end() override { return true; }
};

// Reads every record through the real reader, which finds damage that a matching triangle count
// cannot show. An exception counts as unreadable, so the caller has one answer to test.
bool readsAsBinarySTL(const std::u16string& path) {
    DiscardedFacets facets;
    STLFileInfo info;
    info.target = &facets;
    try {
        return readBinarySTL(info, path);
    } catch (...) {
        return false;
    }
}

}  // namespace

// The tolerance the part file is triangulated at: a machining tolerance of 0.01 with a ratio of
// 0.2 gives 0.002. updateStereolithography compares this product with the cached one to tell
// whether the file is current.
double GeometryPropertyPage::absoluteTolerance() const {
    const ParameterContainer& set = getParameterMap();
    return set.get<double>(ParameterID::TOLERANCE) * set.get<double>(ParameterID::GEOMETRY_TOLERANCE_RATIO);
}

void GeometryPropertyPage::updateToleranceFields() {
    const bool r = isReadOnly();
    const ParameterContainer& set = getParameterMap();
    // Read-only even in an editable sheet, because the number is derived and there is no parameter
    // to store it in.
    absoluteTolerance_.SendMessage(ui::EM_SETREADONLY, 1, 0);
    absoluteTolerance_.minimum = 0;
    absoluteTolerance_.maximum = TOLERANCE_LIMIT;
    absoluteTolerance_.setValue(absoluteTolerance());
    toleranceRatio_.constraint = RATIO_CONSTRAINT;
    // A stored 0.2 is shown as 20; onKillFocusToleranceRatio divides by the same factor on the way
    // back.
    toleranceRatio_.setValue(set.get<double>(ParameterID::GEOMETRY_TOLERANCE_RATIO) * PERCENT);
    toleranceRatio_.SendMessage(ui::EM_SETREADONLY, r ? 1 : 0, 0);
    ratioSpin_.minimum = RATIO_MINIMUM;
    ratioSpin_.maximum = RATIO_MAXIMUM;
    enableToleranceFields(set.getInteger(ParameterID::GEOMETRY_STL_POLICY));
}

void GeometryPropertyPage::enableToleranceFields(int32_t policy) {
    const bool r = isReadOnly();
    // An external file comes with its triangles made, so the tolerance has no effect on it and its
    // fields are disabled. In a read-only sheet the fields stay enabled for reading and the spin
    // alone is turned off.
    const bool own = policy != POLICY_EXTERNAL;
    toleranceRatio_.EnableWindow(own);
    ratioSpin_.EnableWindow(!r && own);
    absoluteTolerance_.EnableWindow(own);
}

void GeometryPropertyPage::onSelChangeFilePolicy() {
    const int32_t policy = filePolicy_.getSelectedValue();
    // Stored before the refresh, because updateStereolithography and getStereolithographyPath read
    // the policy from the parameters, not from the list.
    getParameterMap().set(ParameterID::GEOMETRY_STL_POLICY, policy);
    enableToleranceFields(policy);
    updateStereolithography();
}

void GeometryPropertyPage::onKillFocusToleranceRatio() {
    ParameterContainer& set = getParameterMap();
    // The field shows per cent: an untouched field gives back what it shows,
    // and the stored fraction stays exactly as it was.
    const double shown = set.get<double>(ParameterID::GEOMETRY_TOLERANCE_RATIO) * PERCENT;
    const std::optional<double> value = toleranceRatio_.getValue(shown);
    // Multiplying by 100 and dividing again can change the last digit of the fraction. Since the
    // cached tolerance is compared exactly, storing that would make a current part file look
    // outdated merely because the focus passed through the field.
    if (value && *value != shown) {
        set.set(ParameterID::GEOMETRY_TOLERANCE_RATIO, *value / PERCENT);
    }
    absoluteTolerance_.setValue(absoluteTolerance());
}

// For an external source this is the stored path, which may be empty and need not exist. Otherwise
// it is a file in the temporary folder, "part12.stl" for operation 12, whether or not it has been
// written yet.
std::u16string GeometryPropertyPage::getStereolithographyPath() const {
    const ParameterContainer& set = getParameterMap();
    if (set.getInteger(ParameterID::GEOMETRY_STL_POLICY) == POLICY_EXTERNAL) {
        return set.get<std::u16string>(ParameterID::GEOMETRY_SOURCE_URL);
    }
    const ApplicationContext* context = ApplicationContext::getInstance();
    if (context == nullptr) {
        throw NullPointerException();
    }
    // Named as the regeneration names the file it writes: by the operation's identifier.
    return combinePath(context->getTemporaryFolder(), u"part" + toText(operationId()) + u".stl");
}

// Brings the buttons and file details in line with the policy, the cache and the disk. Callers
// must store their change first, since everything is read again here. Operations based on curves
// have no triangle model and are left alone.
void GeometryPropertyPage::updateStereolithography() {
    if (m_hWnd == nullptr || isCurveBased()) {
        return;
    }
    const bool r = isReadOnly();
    const ParameterContainer& set = getParameterMap();
    const bool h = MasterCam::Operation::hasSurfaces(operationId());
    const std::u16string path = getStereolithographyPath();
    bool showFile = false;
    if (set.getInteger(ParameterID::GEOMETRY_STL_POLICY) == POLICY_EXTERNAL) {
        repair_.ShowWindow(ui::SW_SHOW);
        // The conditions run from cheap to costly: the file is examined only in an editable sheet
        // and with a path to look at.
        repair_.EnableWindow(!r && !path.empty() && canRepair(path));
        invalidate_.ShowWindow(ui::SW_HIDE);
        invalidate_.EnableWindow(false);
        selectSource_.EnableWindow(!r);
        export_.ShowWindow(ui::SW_SHOW);
        export_.EnableWindow(!r && h);
        showFile = !path.empty() && isFile(path);
    } else {
        bool valid = false;
        if (const PartFileCache* cache = PartFileCache::getInstance()) {
            const OperationCacheEntry entry = cache->getEntry(operationId());
            // The part file is current when the operation has an entry (number 0 means none), the
            // tolerance is exactly the one it was made with, and the file on disk still matches
            // the recorded stamp. A changed tolerance or ratio, or a replaced or deleted file,
            // thus makes it outdated.
            valid = entry.operationId != 0 && entry.stlTolerance == absoluteTolerance() &&
                    entry.partStamp.matches(path);
        }
        repair_.ShowWindow(ui::SW_HIDE);
        repair_.EnableWindow(false);
        invalidate_.ShowWindow(ui::SW_SHOW);
        // With nothing valid there is nothing to discard, so the button goes dead after it has
        // done its work.
        invalidate_.EnableWindow(!r && valid);
        selectSource_.EnableWindow(false);
        export_.EnableWindow(!r && h);
        // An outdated part file may still exist, but its size and date are kept back so it is not
        // taken for the current model.
        showFile = valid;
    }
    const auto [size, sizeError] = getFileSize(path);
    const auto [time, timeError] = getModificationTime(path);
    // The file can vanish between the earlier test and these calls; the error codes then leave the
    // details blank instead of showing wrong numbers.
    if (showFile && sizeError == 0 && timeError == 0) {
        fileSize_.setText(sizeText(size));
        fileDate_.setText(time.toLocal().toShortText());
    } else {
        fileSize_.clear();
        fileDate_.clear();
    }
    // Shown even when the file is missing or outdated, so the user can see which path is meant.
    sourcePath_.setText(path);
}

void GeometryPropertyPage::onClickedSelectSource() {
    mfcutil::widgets::OpenFileDialog dialog;
    dialog.options =
        mfcutil::widgets::OpenFileDialog::PATH_MUST_EXIST | mfcutil::widgets::OpenFileDialog::FILE_MUST_EXIST;
    dialog.owner = getSheet().m_hWnd;
    dialog.title = getMessageText(STL_SELECT_SOURCE);
    dialog.folder = storedFolder(GEOMETRY_FOLDER);
    dialog.filters = stereolithography::openFilters();
    dialog.selectedFilterDescription = stereolithography::defaultFilter();
    dialog.defaultExtension = u"stl";
    // Cancelling skips all three steps, so neither the remembered folder nor the source changes.
    // The path is stored before the refresh, which reads it from the parameters.
    if (dialog.run()) {
        storeFolder(GEOMETRY_FOLDER, dialog.folder);
        getParameterMap().set(ParameterID::GEOMETRY_SOURCE_URL, dialog.path);
        updateStereolithography();
    }
    // Takes the default-button frame off the button, redrawing it at once, before the focus moves
    // on to the path.
    selectSource_.SendMessage(ui::BM_SETSTYLE, ui::BS_PUSHBUTTON, 1);
    sourcePath_.SetFocus();
}

void GeometryPropertyPage::onClickedRepair() {
    const std::u16string path = getParameterMap().get<std::u16string>(ParameterID::GEOMETRY_SOURCE_URL);
    // The path may come from another user's document: only STL files are
    // touched, and only once the user agreed to the file named.
    if (!hasStlEnding(path) || !canRepair(path)) {
        // The file may have changed since the button was enabled, so it is tested again on the
        // click; if there is no longer anything to repair, the refresh disables the button.
        updateStereolithography();
        return;
    }
    // No is the default answer, so pressing Enter by reflex does not rewrite the file.
    if (mfcutil::widgets::askQuestion(
            m_hWnd, getMessageText(STL_REPAIR_CAPTION), formatMessage(STL_REPAIR_QUESTION, path),
            mfcutil::widgets::QuestionButtons::YesNoDefaultNo) != mfcutil::widgets::QuestionAnswer::Yes) {
        return;
    }
    // A repair that could not write, or after which the records still do not
    // read, is said: the section alone would not show it.
    if (!repairBinarySTL(path, kRepairRecount)) {
        mfcutil::widgets::showErrorMessage(m_hWnd, getMessageText(STL_REPAIR_CAPTION),
                                           formatMessage(STL_REPAIR_FAILED, path));
        return;
    }
    // Refreshed before the read test, so the section already shows the new size when the message
    // appears.
    updateStereolithography();
    if (!readsAsBinarySTL(path)) {
        mfcutil::widgets::showErrorMessage(m_hWnd, getMessageText(STL_REPAIR_CAPTION),
                                           formatMessage(STL_STILL_UNREADABLE, path));
    }
}

// Makes the part file count as outdated without deleting it: the entry is read, its tolerance,
// stamp, levels and box are emptied, and it is stored again with its other fields kept.
void GeometryPropertyPage::onClickedInvalidate() {
    if (PartFileCache* cache = PartFileCache::getInstance()) {
        OperationCacheEntry entry = cache->getEntry(operationId());
        // An operation without an entry comes back with number 0, so the number is set here for
        // the entry to be stored under the right operation.
        entry.operationId = operationId();
        entry.stlTolerance = 0;
        entry.partStamp = FileStamp();
        entry.flatZLevels.clear();
        entry.stlBox = BoundingBox3D();
        cache->storeEntry(entry);
    }
    updateStereolithography();
}

void GeometryPropertyPage::onClickedExport() {
    mfcutil::widgets::SaveFileDialog dialog;
    dialog.options = mfcutil::widgets::SaveFileDialog::OVERWRITE_PROMPT;
    dialog.owner = getSheet().m_hWnd;
    dialog.title = getMessageText(STL_EXPORT);
    dialog.folder = storedFolder(EXPORT_FOLDER);
    dialog.filters = stereolithography::saveFilters();
    dialog.selectedFilterDescription = stereolithography::defaultFilter();
    dialog.defaultExtension = u"stl";
    if (!dialog.run()) {
        return;
    }
    storeFolder(EXPORT_FOLDER, dialog.folder);
    // The format follows the filter picked in the dialog, not the ending of the name typed. The
    // sheet does the writing; this handler supplies the path and the type.
    getSheet().exportStereolithography(dialog.path,
                                       stereolithography::filterType(dialog.getSelectedFilter()));
}
