#include "standins/mastercam/qorhost/HostJob.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <locale>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "base/CodePage.h"
#include "base/OutputStream.h"
#include "base/system/TempFiles.h"
#include "nc/NCAnalyze.h"
#include "nc/XMLNCWriter.h"
#include "platform/os/Desktop.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/CommonDialogs.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "standins/mastercam/ChookControl.h"
#include "standins/mastercam/Globals.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Operations.h"
#include "standins/mastercam/qorhost/GeometryChoice.h"
#include "standins/mastercam/qorhost/NciProgram.h"
#include "standins/mastercam/qorhost/OperationInfo.h"
#include "standins/mastercam/qorhost/OperationLines.h"
#include "standins/mastercam/qorhost/OutputFiles.h"
#include "standins/mastercam/qorhost/ParametersDocumentCheck.h"
#include "standins/mastercam/qorhost/RestMaterialHint.h"
#include "standins/mastercam/qorhost/StockAfterMachining.h"

namespace qorhost {

namespace fs = std::filesystem;
namespace control = mastercam::control;

namespace {

// The name operations store for the add-in, and its module in the C-hook folder.
const std::u16string kAddinName = u"qor.dll";
const std::u16string kAddinModule = fromUTF8(kAddinModuleFile);
// The host's version as the add-in is told it.
constexpr int kHostVersion = 2450;
// Entry-point kinds of an operation record.
constexpr int kRegenerateEntry = 2;
constexpr int kMultiThreadableEntry = 6;  // answers 0 when the operation may run on a worker
// Messages of m_notify: another part was loaded.
constexpr int kPartLoaded = 6;
// The add-in's parameters sheet as the interaction script knows it, and its
// "Generate" button (accept and generate the toolpath).
const std::u16string kParametersSheet = u"qor.dialog.parameters";
constexpr int32_t kGenerateButton = 17022;
// The add-in's import of a parameters document the user picks as a new
// operation, whose sheet it then opens as a creation entry does.
const char* const kImportEntry = "m_import_parameters";
// The add-in's export that writes an operation's pages: int (operation,
// folder, name, error buffer, its size), 0 when written.
const char* const kReportsEntry = "write_operation_reports";
using WriteOperationReports = int(uint32_t, const char*, const char*, char*, size_t);
// The add-in's export that writes an operation's parameters document: int
// (operation, path, error buffer, its size), 0 when written.
const char* const kParametersEntry = "write_operation_parameters";
using WriteOperationParameters = int(uint32_t, const char*, char*, size_t);
// The add-in's export that gives the warnings of an operation's last
// regeneration, a line each: size_t (operation, buffer, its size), the
// length of the whole text.
const char* const kWarningsEntry = "read_operation_warnings";
using ReadOperationWarnings = size_t(uint32_t, char*, size_t);

// A zero-terminated text of a fixed record field.
std::string text(const char16_t* value, size_t capacity) {
    return toUTF8(std::u16string(value, std::find(value, value + capacity, u'\0')));
}

// A name for files: letters, digits, '-', '_' and '.', anything else '_'.
std::string fileNamePart(const std::string& name) {
    std::string part;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.';
        part += plain ? c : '_';
    }
    return part.empty() ? "operation" : part;
}

bool isAddinOperation(const mastercam::operation& record) {
    return record.opcode == mastercam::OP_TYPE_CHOOK &&
           text(record.hook_file, std::size(record.hook_file)) == toUTF8(kAddinName);
}

void setChookFolder(const std::string& folder) {
    const std::u16string wide = fromUTF8(folder.ends_with('/') ? folder : folder + "/");
    auto& prefix = mastercam::globals().chook_prefix;
    std::fill(std::begin(prefix), std::end(prefix), u'\0');
    std::copy_n(wide.begin(), std::min(wide.size(), std::size(prefix) - 1), prefix);
}

// Where the add-in keeps a regeneration's intermediate files ("part%1.stl",
// "qor%1.log"): its private folder in the user's temporary folder, or the
// subfolder of this process when another process held that one.
fs::path intermediateFile(const std::string& name) {
    const fs::path folder = fs::path(toUTF8(getTempFolder())) / "Lumaro" / "qor";
    const fs::path own = folder / std::to_string(getpid()) / name;
    return fs::exists(own) ? own : folder / name;
}

// The add-in's operations in the operation order.
std::vector<int32_t> addinOperationIds() {
    std::vector<int32_t> ids;
    for (const mastercam::operation* record : mastercam::TpMainOpMgr.GetMainOpList().ops) {
        if (isAddinOperation(*record)) {
            ids.push_back(record->op_idn);
        }
    }
    return ids;
}

// The warnings the add-in showed in the operation's last regeneration, a line
// each; none when the add-in cannot say.
std::string operationWarnings(const std::string& module, int32_t id) {
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
    auto* read =
        handle != nullptr ? reinterpret_cast<ReadOperationWarnings*>(dlsym(handle, kWarningsEntry)) : nullptr;
    std::string text;
    if (read != nullptr) {
        control::runOnInterfaceThread([&] {
            // Asked again with room for all when the first answer did not fit.
            text.resize(4096);
            size_t length = read(static_cast<uint32_t>(id), text.data(), text.size());
            if (length >= text.size()) {
                text.resize(length + 1);
                length = read(static_cast<uint32_t>(id), text.data(), text.size());
            }
            text.resize(std::min(length, text.size() - 1));
        });
    }
    if (handle != nullptr) {
        dlclose(handle);
    }
    return text;
}

// Now, on the clock the file system stamps files with (the kernel's coarse
// clock: a finer one could read later than a file written just after it).
int64_t fileClockNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool writtenSince(const fs::path& path, int64_t since) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 &&
           static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec >= since;
}

// What stops the program's feed moves from cutting: a feed of 0 or a
// spindle at 0 rpm; empty when they cut.
std::string standingCut(const NCAnalyze& analyse) {
    const NCStatistics& s = analyse.document;
    if (s.getFeedMoveCount() == 0) {
        return {};
    }
    if (s.feedSet && !(s.minimumFeedrate > 0)) {
        return "the program has feed moves at feed 0: the tool has no feed rate";
    }
    if (!(analyse.section.minimumSpindleSpeed > 0)) {
        return "the program cuts with the spindle at 0 rpm: the tool has no spindle speed";
    }
    return {};
}

template <class T>
std::vector<T> after(const std::vector<T>& all, size_t count) {
    return count < all.size() ? std::vector<T>(all.begin() + static_cast<std::ptrdiff_t>(count), all.end())
                              : std::vector<T>();
}

}  // namespace

HostJob::HostJob(CommandLine line, std::string addinFolder, std::ostream& out, std::ostream& err)
    : line_(std::move(line)), addinFolder_(std::move(addinFolder)), out_(out), err_(err) {
    terminal_ = &out_ == &std::cout && isatty(STDOUT_FILENO) != 0;
}

int HostJob::run() {
    // A document that cannot be imported stops the job before the part is
    // read or anything is written.
    for (const OperationRequest& request : line_.operations) {
        std::string error;
        if (!request.document.empty() &&
            !checkParametersDocument(request.document, request.strategy, error)) {
            err_ << "qorhost: --op " << request.strategy << "=" << request.document << ": " << error << "\n";
            return kBadArguments;
        }
    }
    try {
        control::loadPartFile(line_.part);
    } catch (const mastercam::PartFileError& e) {
        err_ << "qorhost: " << e.what() << "\n";
        return kBadArguments;
    }
    if (!makeOutputFolder(line_.out)) {
        return kBadArguments;
    }
    if (!loadAddin()) {
        return kOperationFailed;
    }
    if (jobStart_ == 0) {
        jobStart_ = fileClockNow();
    }
    if (const int created = createOperations(); created != kSucceeded) {
        return created;
    }
    return regenerateOperations();
}

int HostJob::exportParameters() {
    try {
        control::loadPartFile(line_.part);
    } catch (const mastercam::PartFileError& e) {
        err_ << "qorhost: " << e.what() << "\n";
        return kBadArguments;
    }
    const std::vector<int32_t> ids = addinOperationIds();
    if (static_cast<size_t>(line_.exportOperation) > ids.size()) {
        err_ << "qorhost: the part has no operation " << line_.exportOperation << " (it holds " << ids.size()
             << " operation" << (ids.size() == 1 ? "" : "s") << " of the add-in)\n";
        return kBadArguments;
    }
    if (!loadAddin()) {
        return kOperationFailed;
    }
    const int32_t id = ids[static_cast<size_t>(line_.exportOperation - 1)];
    void* handle = dlopen(addinModule().c_str(), RTLD_NOW | RTLD_NOLOAD);
    auto* write = handle != nullptr
                      ? reinterpret_cast<WriteOperationParameters*>(dlsym(handle, kParametersEntry))
                      : nullptr;
    char error[1024] = "";
    int answer = 1;
    const std::string path = fs::absolute(line_.exportFile).lexically_normal().string();
    if (write == nullptr) {
        std::snprintf(error, sizeof error, "the add-in has no function '%s'", kParametersEntry);
    } else {
        control::runOnInterfaceThread(
            [&] { answer = write(static_cast<uint32_t>(id), path.c_str(), error, sizeof error); });
    }
    if (handle != nullptr) {
        dlclose(handle);
    }
    printDesktopRequests();
    if (answer != 0) {
        err_ << "qorhost: operation " << line_.exportOperation << ": " << error << "\n";
        return kOperationFailed;
    }
    out_ << "operation " << line_.exportOperation << " written to " << line_.exportFile << "\n";
    return kSucceeded;
}

int HostJob::runAgain(const std::string& out) {
    if (!makeOutputFolder(out)) {
        return kBadArguments;
    }
    results_.clear();
    jobFiles_.clear();
    outputFailed_ = false;
    stockPrograms_.clear();
    return regenerateOperations();
}

bool HostJob::makeOutputFolder(const std::string& out) {
    std::error_code error;
    madeFolders_.clear();
    for (fs::path folder = fs::absolute(out).lexically_normal();
         !folder.empty() && !fs::exists(folder, error); folder = folder.parent_path()) {
        madeFolders_.push_back(folder.string());
        if (folder == folder.parent_path()) {
            break;
        }
    }
    fs::create_directories(out, error);
    if (error || !fs::is_directory(out)) {
        err_ << "qorhost: cannot make the output folder " << out << ": "
             << (error ? error.message() : std::string("a file of that name is in the way")) << "\n";
        return false;
    }
    outFolder_ = fs::absolute(out).lexically_normal().string();
    return true;
}

void HostJob::removeMadeOutputFolder() {
    std::error_code error;
    // Only empty ones: nothing that another hand put there goes.
    for (const std::string& folder : madeFolders_) {
        if (!fs::remove(folder, error)) {
            break;
        }
    }
    madeFolders_.clear();
}

// Each requested operation through the add-in's creation entry, or with a
// document through its import (the file dialog answered with the document),
// its sheet answered with its "Generate" button by the interface thread's
// script; the regeneration the add-in then asks for runs as the job's would.
int HostJob::createOperations() {
    control::setMultiThreadedToolpaths(!line_.singleThreaded);
    for (const OperationRequest& request : line_.operations) {
        const size_t before = addinOperationIds().size();
        const size_t shownBefore = control::shownMessages().size();
        const bool importing = !request.document.empty();
        const std::u16string document =
            importing ? fromUTF8(fs::absolute(request.document).lexically_normal().string()) : u"";
        const std::string option = "--op " + request.strategy + (importing ? "=" + request.document : "");
        // The times the add-in asked for a document, and its boxes before.
        size_t documentsGiven = 0;
        size_t boxesBefore = 0;
        bool created = false;
        bool sheetShown = false;
        // The add-in's first command of a new installation shows its
        // first-run page instead of running, as for a person's first click;
        // the host asks once more when the sheet never opened.
        bool geometryTaken = true;
        for (int attempt = 0; attempt < 2 && !created; ++attempt) {
            // The sheet gets the operation's geometry on its geometry page,
            // then its "Generate" button.
            std::unique_ptr<platform::ui::InteractionScript> script;
            std::unique_ptr<platform::ui::CommonDialogProviderScope> dialogs;
            control::runOnInterfaceThread([&] {
                boxesBefore = platform::ui::messageBoxLog().size();
                if (importing) {
                    // The person picks the document in the import's file dialog.
                    platform::ui::CommonDialogProvider pick;
                    pick.file = [&](const platform::ui::FileDialogRequest& asked) {
                        if (asked.save) {
                            return platform::ui::FileDialogOutcome{};
                        }
                        ++documentsGiven;
                        return platform::ui::FileDialogOutcome{true, document, 1, {}};
                    };
                    dialogs = std::make_unique<platform::ui::CommonDialogProviderScope>(std::move(pick));
                }
                script = std::make_unique<platform::ui::InteractionScript>();
                platform::ui::ScriptStep step;
                step.expect = kParametersSheet;
                step.act = [&geometryTaken,
                            strategy = request.strategy](const platform::ui::Interaction& shown) {
                    geometryTaken = chooseGeometry(shown.window, strategy);
                    if (platform::ui::WindowHandle button =
                            platform::ui::getDlgItem(shown.window, kGenerateButton)) {
                        platform::ui::sendMessage(button, platform::ui::BM_CLICK);
                    }
                };
                script->then(std::move(step));
            });
            const control::ChookCall call =
                control::callChook(kAddinName, importing ? kImportEntry : "m_create_" + request.strategy);
            size_t unanswered = 0;
            control::runOnInterfaceThread([&] {
                unanswered = script->remaining();
                script.reset();
                dialogs.reset();
            });
            if (!call.called) {
                printDesktopRequests();
                err_ << "qorhost: " << call.error << "\n";
                return kBadArguments;
            }
            control::waitToolpathObjects();
            created = addinOperationIds().size() > before;
            sheetShown = unanswered == 0;
            // Once the import took the document the command ran: no second try.
            if (sheetShown || documentsGiven > 0) {
                break;
            }
        }
        if (!created && !sheetShown && documentsGiven > 0) {
            // The import refused the document, in the boxes it showed.
            printDesktopRequests();
            err_ << "qorhost: " << option << ": the add-in did not import the parameters document\n";
            std::vector<platform::ui::MessageBoxRecord> boxes;
            control::runOnInterfaceThread([&] { boxes = platform::ui::messageBoxLog(); });
            for (const platform::ui::MessageBoxRecord& box : after(boxes, boxesBefore)) {
                err_ << prefixedLines("qorhost: " + option + ": ",
                                      toUTF8(box.caption) + ": " + toUTF8(box.text));
            }
            removeMadeOutputFolder();
            return kBadArguments;
        }
        if (!created) {
            printDesktopRequests();
            err_ << "qorhost: " << option << ": the add-in made no operation\n";
            for (const std::string& shown : after(control::shownMessages(), shownBefore)) {
                err_ << prefixedLines("qorhost: " + option + ": ", shown);
            }
            std::vector<platform::ui::MessageBoxRecord> boxes;
            control::runOnInterfaceThread([&] { boxes = platform::ui::messageBoxLog(); });
            for (const platform::ui::MessageBoxRecord& box : after(boxes, boxesBefore)) {
                err_ << toUTF8(box.caption) << ": " << toUTF8(box.text) << "\n";
            }
            return kOperationFailed;
        }
        if (!geometryTaken) {
            err_ << "qorhost: " << option << ": the part gave the operation no geometry\n";
        }
        const int32_t id = addinOperationIds().back();
        std::string unknown;
        std::string name = operationStrategy(addinModule(), id, unknown);
        if (name.empty()) {
            name = request.strategy;
        }
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        createdNames_[id] = name;
        progress("[+] " + request.strategy + ": operation " + std::to_string(id) +
                     (importing ? " imported from " + request.document : " created"),
                 true);
        // What the add-in told of the import (the values of the document it
        // replaced), a line each, under the operation's number in the summary.
        std::vector<platform::ui::MessageBoxRecord> boxes;
        control::runOnInterfaceThread([&] { boxes = platform::ui::messageBoxLog(); });
        const std::string prefix = operationLinePrefix(static_cast<int>(addinOperationIds().size()), name);
        for (const platform::ui::MessageBoxRecord& box : after(boxes, boxesBefore)) {
            err_ << prefixedLines(prefix, toUTF8(box.text));
        }
    }
    return kSucceeded;
}

int HostJob::regenerateOperations() {
    failuresSaid_.clear();
    int number = 0;
    for (int32_t id : addinOperationIds()) {
        OperationResult result;
        result.id = id;
        result.number = ++number;
        if (auto created = createdNames_.find(id); created != createdNames_.end()) {
            result.name = created->second;
        } else if (const mastercam::operation* record = control::findOperation(id)) {
            result.name = text(record->name, std::size(record->name));
        }
        if (result.name.empty()) {
            result.name = "operation " + std::to_string(id);
        }
        regenerate(result);
        // From the add-in, not the record's comment (the user's text; the
        // add-in's own operations are made with "QOR"). Asked after the
        // regeneration: the add-in reads the host's operations at each entry.
        std::string unknown;
        result.strategy = operationStrategy(addinModule(), id, unknown);
        if (result.strategy.empty()) {
            result.strategy = "unknown";
        }
        writeOperationFiles(result);
        // Not a failure, but nothing a machine would do: said, never passed as "ok".
        if (result.succeeded && result.moves == 0) {
            err_ << operationLinePrefix(result.number, result.name)
                 << "the toolpath is empty: the kernel found nothing to cut\n";
        }
        for (const std::string& file : result.files) {
            if (file.ends_with(".part.stl") && result.succeeded) {
                const std::string hint = restMaterialHint(result.strategy, addinModule(), id,
                                                          (fs::path(outFolder_) / file).string());
                if (!hint.empty()) {
                    err_ << prefixedLines(operationLinePrefix(result.number, result.name), hint);
                }
            }
        }
        results_.push_back(std::move(result));
    }
    writeStock();
    const fs::path saved = fs::path(outFolder_) / fs::path(line_.part).filename();
    try {
        control::savePartFile(saved.string());
        jobFiles_.push_back(saved.filename().string());
    } catch (const mastercam::PartFileError& e) {
        outputFailed(std::string("cannot save the part file: ") + e.what());
    }
    printDesktopRequests();
    printSummary();
    const bool allSucceeded =
        std::all_of(results_.begin(), results_.end(), [](const OperationResult& r) { return r.succeeded; });
    return allSucceeded && !outputFailed_ ? kSucceeded : kOperationFailed;
}

bool HostJob::loadAddin() {
    setChookFolder(addinFolder_);
    control::installChook(kAddinName, kAddinModule);
    const control::ChookCall loaded = control::loadChook(kAddinName);
    if (!loaded.called) {
        err_ << "qorhost: " << loaded.error << "\n";
        return false;
    }
    const control::ChookCall version = control::callChook(kAddinName, "m_version", kHostVersion);
    if (!version.called || version.answer != kHostVersion) {
        err_ << "qorhost: the add-in does not run in this host version ("
             << (version.called ? std::to_string(version.answer) : version.error) << ")\n";
        return false;
    }
    // Not "hook_init": the add-in answers it with the notice that an operation
    // is being initialised by the user, which no start of the host is.
    control::callChook(kAddinName, "m_notify", kPartLoaded);
    for (const std::string& shown : control::shownMessages()) {
        out_ << shown << "\n";
    }
    printDesktopRequests();
    return true;
}

void HostJob::regenerate(OperationResult& result) {
    const size_t runsBefore = control::toolpathObjectRuns().size();
    const size_t errorsBefore = control::toolpathErrors().size();
    const size_t shownBefore = control::shownMessages().size();
    const size_t progressBefore = control::toolpathProgress().size();
    const std::string head = "[" + std::to_string(result.number) + "] " + result.name + ": ";
    regenerationStart_ = fileClockNow();

    // On the host's workers when the host runs so and the operation says it may.
    bool multiThreaded = !line_.singleThreaded;
    if (multiThreaded) {
        const control::ChookCall answer = control::callOperationHook(result.id, kMultiThreadableEntry);
        multiThreaded = answer.called && answer.answer == 0;
    }
    control::setMultiThreadedToolpaths(multiThreaded);

    control::ChookCall call;
    bool done = false;
    std::mutex mutex;
    std::thread worker([&] {
        control::ChookCall answer = control::callOperationHook(result.id, kRegenerateEntry);
        if (multiThreaded) {
            control::waitToolpathObjects();
        }
        std::lock_guard lock(mutex);
        call = answer;
        done = true;
    });
    std::string last;
    for (;;) {
        {
            std::lock_guard lock(mutex);
            if (done) {
                break;
            }
        }
        std::string now;
        for (const control::ToolpathProgress& p : after(control::toolpathProgress(), progressBefore)) {
            if (p.id == result.id) {
                now = toUTF8(p.text) + " " + std::to_string(p.percent) + "%";
            }
        }
        if (now.empty()) {
            const std::u16string status = control::statusBarText();
            now = toUTF8(status);
        }
        if (!now.empty() && now != last) {
            progress(head + now, false);
            last = now;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    worker.join();

    const std::vector<control::ToolpathObjectRun> runs = after(control::toolpathObjectRuns(), runsBefore);
    bool ran = false;
    bool ok = call.called && call.answer == 0;
    for (const control::ToolpathObjectRun& run : runs) {
        if (run.id == result.id) {
            ran = true;
            ok = ok && run.processAnswer && run.completed && run.completeAnswer && run.failure.empty();
            if (!run.failure.empty()) {
                result.message = run.failure;
            }
        }
    }
    ok = ok && ran && control::hasNciSection(result.id);
    std::string messages;
    const std::vector<std::u16string> errors = after(control::toolpathErrors(), errorsBefore);
    for (const std::u16string& e : errors) {
        messages += (messages.empty() ? "" : "\n") + toUTF8(e);
    }
    for (const std::string& shown : after(control::shownMessages(), shownBefore)) {
        messages += (messages.empty() ? "" : "\n") + shown;
    }
    // The errors an operation reports on the host's workers are the host's to
    // judge: with one it failed, whatever it wrote.
    ok = ok && errors.empty();
    result.succeeded = ok;
    if (!ok) {
        if (!messages.empty()) {
            result.message = messages;
        } else if (result.message.empty()) {
            result.message = call.called ? "the regeneration failed" : call.error;
        }
    }
    progress(head + (ok ? "done" : "failed"), true);
    // Said by the add-in on its sheet and in its log only: the warnings, the
    // kernel's among them, are the user's to read here too. A failed run says
    // its cause instead, not what followed from it ("Empty toolpath").
    if (ok) {
        err_ << prefixedLines(operationLinePrefix(result.number, result.name),
                              operationWarnings(addinModule(), result.id));
    }
    if (!ok) {
        // A cause common to the operations (an installation fault, say a
        // missing kernel) is said once, at the first that met it.
        const std::string prefix = operationLinePrefix(result.number, result.name);
        const auto said = failuresSaid_.find(result.message);
        if (said != failuresSaid_.end()) {
            err_ << prefix << "failed for the same cause as " << said->second << "\n";
        } else {
            failuresSaid_.emplace(result.message, "[" + std::to_string(result.number) + "] " + result.name);
            err_ << prefixedLines(prefix, result.message);
        }
    }
}

void HostJob::writeOperationFiles(OperationResult& result) {
    const std::string stem = std::to_string(result.number) + "-" + fileNamePart(result.name);
    const fs::path folder(outFolder_);
    auto keep = [&](const std::string& name) { result.files.push_back(name); };

    // The add-in's log of this regeneration and the part STL it cut, when it
    // kept them. A toolpath taken from the cache was cut over the STL an
    // earlier regeneration of this job wrote, which the add-in did not write
    // again. The STL is handed on as it is, not copied: the add-in replaces
    // its files, never writes into them.
    struct Kept {
        std::string from;
        std::string to;
        int64_t since;
        bool linked;
    };
    const Kept kept[] = {
        {"qor" + std::to_string(result.id) + ".log", stem + ".log", regenerationStart_, false},
        {"part" + std::to_string(result.id) + ".stl", stem + ".part.stl",
         jobStart_ != 0 ? jobStart_ : regenerationStart_, true}};
    for (const Kept& file : kept) {
        const fs::path source = intermediateFile(file.from);
        if (!writtenSince(source, file.since)) {
            continue;
        }
        std::string error;
        const std::string target = (folder / file.to).string();
        if (file.linked ? handOnFile(source.string(), target, error)
                        : copyWholeFile(source.string(), target, error)) {
            keep(file.to);
        } else {
            outputFailed(error);
        }
    }
    if (!result.succeeded) {
        return;
    }
    std::string error;
    NCAnalyze analyse;
    if (playNci(result.id, analyse, error)) {
        const NCStatistics& s = analyse.document;
        result.moves = static_cast<size_t>(s.linearMoves + s.arcMoves);
        result.cuttingLength = s.cuttingDistance + s.leadDistance;
        result.seconds = s.feedTime * 60;
        // No machine cuts at feed 0 or with the spindle standing: such a
        // program fails, and nothing of it is written.
        if (const std::string stopped = standingCut(analyse); !stopped.empty()) {
            result.succeeded = false;
            result.message = operationLinePrefix(result.number, result.name) + stopped;
            err_ << result.message << "\n";
            return;
        }
    }
    const std::vector<uint8_t> records = control::nciSectionRecords(result.id);
    if (writeWholeFile((folder / (stem + ".nci")).string(),
                       [&](OutputStream& out) { return writeBytes(out, records.data(), records.size()); },
                       error)) {
        keep(stem + ".nci");
    } else {
        outputFailed(error);
    }
    std::string played;
    const bool written = writeWholeFile((folder / (stem + ".tp.xml")).string(),
                                        [&](OutputStream& out) {
                                            XMLNCWriter writer(out);
                                            if (!playNci(result.id, writer, played)) {
                                                err_ << operationLinePrefix(result.number, result.name)
                                                     << played << "\n";
                                            }
                                            return true;
                                        },
                                        error);
    if (written) {
        keep(stem + ".tp.xml");
    } else {
        outputFailed(error);
    }
    if (writeReports(result, stem)) {
        keep(stem + ".html");
        keep(stem + "-statistics.html");
    } else {
        // A missing page is a missing output: the summary and the exit code say so.
        result.reportsMissing = true;
        outputFailed_ = true;
    }
    stockPrograms_.push_back(result.id);
}

// The setup sheet and the statistics page, through the add-in's export on the
// interface thread as every call into the add-in. A failure costs the pages
// only.
bool HostJob::writeReports(const OperationResult& result, const std::string& stem) {
    // The add-in is loaded already: this only finds it.
    void* handle = dlopen(addinModule().c_str(), RTLD_NOW | RTLD_NOLOAD);
    auto* write =
        handle != nullptr ? reinterpret_cast<WriteOperationReports*>(dlsym(handle, kReportsEntry)) : nullptr;
    char error[1024] = "";
    int answer = 1;
    if (write == nullptr) {
        std::snprintf(error, sizeof error, "the add-in has no function '%s'", kReportsEntry);
    } else {
        control::runOnInterfaceThread([&] {
            answer = write(static_cast<uint32_t>(result.id), outFolder_.c_str(), stem.c_str(), error,
                           sizeof error);
        });
    }
    if (handle != nullptr) {
        dlclose(handle);
    }
    if (answer != 0) {
        err_ << operationLinePrefix(result.number, result.name)
             << "no setup sheet or statistics page: " << error << "\n";
    }
    return answer == 0;
}

void HostJob::outputFailed(const std::string& error) {
    outputFailed_ = true;
    err_ << "qorhost: " << error << "\n";
}

void HostJob::writeStock() {
    if (stockPrograms_.empty()) {
        return;
    }
    std::string error;
    if (writeStockAfterMachining(stockPrograms_, (fs::path(outFolder_) / "stock.stl").string(), error)) {
        jobFiles_.push_back("stock.stl");
    } else {
        outputFailed("no stock after machining: " + error);
    }
}

std::string HostJob::addinModule() const { return (fs::path(addinFolder_) / toUTF8(kAddinModule)).string(); }

void HostJob::printDesktopRequests() {
    for (const std::string& request : desktop_.take()) {
        if (terminal_ && progressWidth_ > 0) {
            out_ << "\n";  // below the line that updates in place
            progressWidth_ = 0;
        }
        out_ << request << "\n";
    }
}

void HostJob::progress(const std::string& line, bool final) {
    printDesktopRequests();
    if (terminal_) {
        out_ << "\r" << line;
        if (line.size() < progressWidth_) {
            out_ << std::string(progressWidth_ - line.size(), ' ');
        }
        progressWidth_ = final ? 0 : line.size();
        out_ << (final ? "\n" : "") << std::flush;
    } else {
        out_ << line << "\n";
    }
}

void HostJob::printSummary() const {
    // The figures read the same whatever the process's locale.
    std::ostringstream table;
    table.imbue(std::locale::classic());
    table << "\n"
          << std::left << std::setw(24) << "operation" << std::setw(20) << "strategy" << std::right
          << std::setw(8) << "moves" << std::setw(14) << "cutting (mm)" << std::setw(10) << "time"
          << "  result\n";
    for (const OperationResult& r : results_) {
        std::ostringstream time;
        time.imbue(std::locale::classic());
        const long seconds = std::lround(r.seconds);
        time << seconds / 60 << ":" << std::setw(2) << std::setfill('0') << seconds % 60;
        table << std::left << std::setw(24) << (std::to_string(r.number) + " " + r.name).substr(0, 23)
              << std::setw(20) << r.strategy.substr(0, 19) << std::right << std::setw(8) << r.moves
              << std::setw(14) << std::fixed << std::setprecision(1) << r.cuttingLength << std::setw(10)
              << time.str() << "  "
              << (!r.succeeded       ? "failed"
                  : r.reportsMissing ? "no report"
                  : r.moves == 0     ? "empty"
                                     : "ok")
              << "\n";
    }
    out_ << table.str() << "\nOutputs in " << outFolder_ << ":\n";
    for (const OperationResult& r : results_) {
        for (const std::string& file : r.files) {
            out_ << "  " << file << "\n";
        }
    }
    for (const std::string& file : jobFiles_) {
        out_ << "  " << file << "\n";
    }
}

}  // namespace qorhost
