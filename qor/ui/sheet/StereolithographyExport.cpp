// The sheet's export of its operation's surfaces and solids as binary STL,
// ASCII STL or VRML: the host triangulates on a worker thread into the
// chosen writer while the interface thread runs the progress dialog, which
// can abort it. The file is written whole or not at all.

#include "qor/ui/sheet/StereolithographyExport.h"

#include <atomic>
#include <cctype>
#include <exception>

#include "base/Exception.h"

#include "base/FileOutputStream.h"
#include "base/ReplacingFileOutputStream.h"
#include "base/Thread.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "base/system/Process.h"
#include "geometry/ASCIISTLWriter.h"
#include "geometry/BinarySTLWriter.h"
#include "geometry/VRMLWriter.h"
#include "geometry/WriteFailure.h"
#include "mfcutil/widgets/MessageBoxes.h"
#include "platform/os/Wait.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Wait.h"
#include "qor/Options.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/MastercamTriangulator.h"
#include "qor/ui/sheet/GenerateStereolithography.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"

namespace ui = platform::ui;

namespace stereolithography {

namespace {

// These descriptions also serve as keys: filterType compares the chosen filter's text with their
// translations, so no two of them may translate to the same text.
const Message FILTER_ALL = "All (*.*)";
const Message FILTER_BINARY = "Stereolithography (*.stl)";
const Message FILTER_ASCII = "ASCII Stereolithography (*.ascii.stl)";
const Message FILTER_VRML = "Virtual Reality Modeling Language (VRML) (*.vrml;*.wrl)";
constexpr char16_t SEPARATOR[] = u"------------------------------------------------";
// The separator's pattern matches no file; an empty one would end the
// dialog's list of filters there.
constexpr char16_t SEPARATOR_PATTERN[] = u"-";

// Ignores case for the letters A to Z. Only the path is lowered, so `ending` has to be passed in
// lower case.
bool endsWith(const std::u16string& path, std::u16string_view ending) {
    // The sizes are unsigned, so without this test the subtraction below would wrap around for a
    // path shorter than the ending.
    if (path.size() < ending.size()) {
        return false;
    }
    for (size_t i = 0; i < ending.size(); ++i) {
        // For "PART.STL" and ".stl" the comparison starts at index 8 - 4 = 4, the dot.
        const char16_t c = path[path.size() - ending.size() + i];
        const char16_t lower = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
        if (lower != ending[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Unlike in saveFilters, the ASCII entry also lists plain .stl names here, and VRML is not
// offered.
std::vector<mfcutil::widgets::FileFilter> openFilters() {
    return {{getMessageText(FILTER_ALL), u"*.*"},
            {SEPARATOR, SEPARATOR_PATTERN},
            {getMessageText(FILTER_BINARY), u"*.stl"},
            {getMessageText(FILTER_ASCII), u"*.ascii.stl;*.stl"}};
}

std::vector<mfcutil::widgets::FileFilter> saveFilters() {
    return {{getMessageText(FILTER_ALL), u"*.*"},
            {SEPARATOR, SEPARATOR_PATTERN},
            {getMessageText(FILTER_BINARY), u"*.stl"},
            {getMessageText(FILTER_ASCII), u"*.ascii.stl"},
            {getMessageText(FILTER_VRML), u"*.vrml;*.wrl"}};
}

std::u16string defaultFilter() { return getMessageText(FILTER_BINARY); }

std::u16string filterType(const std::u16string& description) {
    if (description == getMessageText(FILTER_BINARY)) {
        return BINARY_FORMAT;
    }
    if (description == getMessageText(FILTER_ASCII)) {
        return ASCII_FORMAT;
    }
    if (description == getMessageText(FILTER_VRML)) {
        return VRML_FORMAT;
    }
    return {};
}

std::u16string chooseFormat(const std::u16string& path, const std::u16string& type) {
    // A known type wins over the path's ending: "part.stl" with ASCII_FORMAT is written as ASCII.
    if (type == BINARY_FORMAT || type == ASCII_FORMAT || type == VRML_FORMAT) {
        return type;
    }
    // A type that is neither known nor empty is refused; it does not fall back to the ending.
    if (!type.empty()) {
        return {};
    }
    // Has to be tested before ".stl": "part.ascii.stl" ends in both and would otherwise be written
    // as binary.
    if (endsWith(path, u".ascii.stl")) {
        return ASCII_FORMAT;
    }
    if (endsWith(path, u".stl")) {
        return BINARY_FORMAT;
    }
    if (endsWith(path, u".wrl") || endsWith(path, u".vrml")) {
        return VRML_FORMAT;
    }
    return {};
}

}  // namespace stereolithography

namespace {

const Message EXPORT_CAPTION = "Export stereolithography";
const Message EXPORT_TOLERANCE = "The tolerance must be greater than 0.";
const Message EXPORT_UNKNOWN_FORMAT =
    "The file '%1' has no type to export: choose a file ending in .stl, .ascii.stl, .wrl or .vrml, or one of "
    "the "
    "types of the list.";
const Message EXPORT_INITIALIZING = "Initializing...";
const Message EXPORT_CANCELLED = "Generation cancelled";
const Message EXPORT_FAILED = "Generation failed";
const Message EXPORT_ABORTING = "Aborting triangulation...";

constexpr int32_t HIGHEST_PRIORITY = 2;
constexpr int32_t LOWEST_PRIORITY = -2;
constexpr uint32_t BEEP_COMPLETED = 4;
constexpr uint32_t BEEP_FAILED = 5;

// The host's triangulation of the operation, reporting to the dialog and
// stopping when the user aborted.
class TriangulationJob final : public MastercamTriangulator {
public:
    explicit TriangulationJob(GenerateStereolithography& dialog) : dialog_(dialog) {}

    // Set on the interface thread and read on the worker through isCancelled, hence atomic.
    std::atomic<bool> abortRequested = false;

protected:
    void reportProgress(uint32_t done, uint32_t total) override {
        // A total of 0 is shown as no progress instead of being divided by. The cast keeps the
        // fraction: 25 of 200 gives 0.125, where integers would give 0.
        dialog_.setProgress(total != 0 ? static_cast<double>(done) / total : 0.0);
    }
    bool isCancelled() override { return abortRequested.load(); }

private:
    GenerateStereolithography& dialog_;
};

// What the interface thread hands to the worker and gets back. It lives on the stack of
// exportStereolithography, which reads the result only after the worker has ended, so no lock
// guards it. The result starts as failed, so that only a finished write counts as written.
struct ExportWork {
    GenerateStereolithography* dialog = nullptr;
    TriangulationJob* job = nullptr;
    std::u16string path;
    std::u16string format;
    STLUnit unit = kSTLUnitMillimeters;
    // 0 written, 2 cancelled, anything else failed.
    int result = 1;
    // Why the file could not be written, when the writer or the file said.
    std::u16string failure;
};

// Returns the triangulation's code. A format that matches no branch leaves it at 1, and nothing is
// committed.
int writeMesh(ExportWork& work) {
    ReplacingFileOutputStream output(work.path);
    int code = 1;
    if (work.format == stereolithography::BINARY_FORMAT) {
        BinarySTLWriter writer(&output);
        writer.setUnit(work.unit);
        // The cast chooses the interface the facets go through: ColorFacetStream for binary STL,
        // plain FacetStream for the other two formats.
        code = work.job->triangulate(static_cast<ColorFacetStream*>(&writer));
        // Has to be fetched inside the branch, because the writer is gone after it.
        work.failure = writer.getFailureText();
    } else if (work.format == stereolithography::ASCII_FORMAT) {
        ASCIISTLWriter writer(&output);
        code = work.job->triangulate(static_cast<FacetStream*>(&writer));
        work.failure = writer.getFailureText();
    } else if (work.format == stereolithography::VRML_FORMAT) {
        VRMLWriter writer(&output);
        code = work.job->triangulate(static_cast<FacetStream*>(&writer));
        work.failure = writer.getFailureText();
    }
    // Anything but a whole file leaves the target as it was.
    if (code == 0) {
        output.commit();
    }
    return code;
}

// The worker thread's body. What writeMesh throws is turned into a result here, so setDone is
// still reached after a failure and the dialog learns that the work is over.
uint64_t runExport(void* argument) {
    auto* work = static_cast<ExportWork*>(argument);
    if (work == nullptr || work->dialog == nullptr || work->job == nullptr) {
        throw NullPointerException();
    }
    GenerateStereolithography& dialog = *work->dialog;
    dialog.setSubtask(getMessageText(EXPORT_INITIALIZING));
    dialog.setProgress(0);
    try {
        work->result = writeMesh(*work);
    } catch (const Exception& failure) {
        // The file could not be made or replaced.
        work->result = 1;
        WriteFailure reason;
        reason.fail(failure);
        work->failure = reason.text();
    } catch (...) {
        // Nothing is known about the cause here, so no reason is recorded.
        work->result = 1;
    }
    // The outcome shows before the button turns to "&Close".
    if (work->result == 2) {
        dialog.setProgress(0);
        dialog.setSubtask(getMessageText(EXPORT_CANCELLED));
    } else if (work->result != 0) {
        dialog.setProgress(0);
        // The user reads why: a full disk, a file that cannot be replaced.
        dialog.setSubtask(work->failure.empty() ? getMessageText(EXPORT_FAILED)
                                                : getMessageText(EXPORT_FAILED) + u": " + work->failure);
    }
    dialog.setDone();
    if (Options::options().getBeepOnCompletion()) {
        // Only 0 sounds as completed; a cancelled export beeps like a failed one.
        beep(work->result == 0 ? BEEP_COMPLETED : BEEP_FAILED);
    }
    return 0;
}

// Until the thread ends, serving the messages its reports send meanwhile.
void waitServing(const Thread& thread) {
    const platform::NativeHandle handles[] = {thread.getHandle().get()};
    // Any result but the thread's own handle is taken as input to serve, after which the wait
    // starts again. A plain wait could hang, with the worker waiting for this thread to answer a
    // message.
    while (ui::waitForEventsOrInput(handles, platform::kInfinite) != platform::kWaitObject0) {
        ui::pumpPending();
    }
}

}  // namespace

bool ParametersPropertySheet::exportStereolithography(const std::u16string& path,
                                                      const std::u16string& format) {
    // The ratio scales the operation's tolerance: 0.5 of 0.02 makes 0.01.
    const double tolerance = working_.get<double>(ParameterID::GEOMETRY_TOLERANCE_RATIO) *
                             working_.get<double>(ParameterID::TOLERANCE);
    // Written as a negation so that NaN is refused too; `tolerance <= 0` would let it through.
    if (!(tolerance > 0)) {
        mfcutil::widgets::showErrorMessage(m_hWnd, getMessageText(EXPORT_CAPTION),
                                           getMessageText(EXPORT_TOLERANCE));
        return false;
    }
    // A filter without a type (the "All" filter) exports by the file's ending.
    const std::u16string chosen = stereolithography::chooseFormat(path, format);
    if (chosen.empty()) {
        mfcutil::widgets::showErrorMessage(m_hWnd, getMessageText(EXPORT_CAPTION),
                                           formatMessage(EXPORT_UNKNOWN_FORMAT, path));
        return false;
    }
    // The job refers to the dialog, and the work points to both. All three live on this stack, so
    // the method must not return while the worker runs.
    GenerateStereolithography dialog;
    TriangulationJob job(dialog);
    // Only raises the flag; the triangulation stops when it next asks isCancelled.
    dialog.onAbort = [&job] { job.abortRequested = true; };
    job.operationId = operationId_;
    job.tolerance = tolerance;
    ExportWork work;
    work.dialog = &dialog;
    work.job = &job;
    work.path = path;
    work.format = chosen;
    work.unit = unit_ == 0 ? kSTLUnitInches : kSTLUnitMillimeters;

    Thread worker;
    // The thread does not run before resume, which leaves time to set its priority. If it cannot
    // be created, no priority has been changed yet.
    if (!worker.create(&runExport, &work)) {
        return false;
    }
    Thread self = Thread::getCurrent();
    const int32_t priority = self.getPriority();
    // With the interface thread above the worker, the dialog keeps responding while the
    // triangulation loads the processor.
    self.setPriority(HIGHEST_PRIORITY);
    worker.setPriority(LOWEST_PRIORITY);
    worker.resume();
    // The dialog may be left while the worker is still busy, so the worker is told to stop. If it
    // has already finished, the flag changes nothing.
    if (dialog.DoModal() != ui::IDOK) {
        MasterCam::setPrompt(getMessageText(EXPORT_ABORTING));
        job.abortRequested = true;
    }
    // Needed after OK as well: runExport still reads `work` after setDone, when it chooses the
    // beep.
    waitServing(worker);
    self.setPriority(priority);
    MasterCam::clearStatusBar();
    return work.result == 0;
}
