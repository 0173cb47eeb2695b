// The file commands of the tool library dialog: opening one or several
// libraries, reopening a recent one, saving, saving under a new name or in the
// host's text format, and the title that tells where the library lives.

#include <exception>
#include <memory>
#include <vector>

#include "base/Exception.h"
#include "base/Format.h"
#include "base/ReplacingFileOutputStream.h"
#include "base/TextConversion.h"
#include "base/TextEditing.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/RecentList.h"
#include "base/system/FileUrl.h"
#include "base/system/Files.h"
#include "base/system/Path.h"
#include "base/system/Registry.h"
#include "base/xml/DOM.h"
#include "base/xml/XMLException.h"
#include "base/xml/XSLTransform.h"
#include "mfcutil/widgets/FileDialogs.h"
#include "mfcutil/widgets/MessageBoxes.h"
#include "qor/ApplicationContext.h"
#include "qor/Product.h"
#include "qor/ui/reports/ReportStylesheet.h"
#include "qor/ui/tools/ToolLibraryDialog.h"

using mfcutil::widgets::QuestionAnswer;

namespace {

// The %1 in these texts stands for a path or URL that format() puts in. The filter texts serve
// twice: as entries of the file dialogs and, in saveLibraryAs(), as the values the chosen filter
// is compared with.
constexpr Message libraryCaption("Tool library");
constexpr Message modifiedMark("(modified)");
constexpr Message exportTitle("Export tool library");
constexpr Message importTitle("Import tool library");
constexpr Message allFilter("All (*.*)");
constexpr Message hostFilter("Mastercam Tool Library (*.txt)");
constexpr Message libraryFilter("Tool Library (*.tl.xml)");
constexpr Message exportFailed("Failed to export tool library to '%1'.");
constexpr Message importFromFailed("Failed to import document from '%1'.");
constexpr Message importFailed("Failed to import document.");
constexpr Message errorCodeLabel("Error code");
constexpr Message lineNumberLabel("Line number");
constexpr Message positionLabel("Character position");
constexpr Message descriptionLabel("Description");
constexpr Message sourceLabel("Source");

// This value name is used under two keys: saveLibraryAs() keeps its folder under the product key,
// openLibrary() keeps its own under the key from openFolderKey(). The two dialogs therefore
// remember their folders separately.
constexpr char16_t kFolderValue[] = u"tool library folder";
constexpr char16_t kRecentValue[] = u"recent tool libraries";
constexpr char16_t kUrlValue[] = u"tool library url";
constexpr char16_t kExtension[] = u"tl.xml";
constexpr char16_t kStylesheetName[] = u"tool-library2mastercam.xsl";

std::u16string productKey() { return Product::getRegistryKey(); }
std::u16string openFolderKey() { return Product::getRegistryKey() + u"\\ui"; }

// A value that is absent comes back as empty text, so callers can't tell it from one stored empty.
std::u16string readText(const std::u16string& keyPath, const std::u16string& name) {
    const RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, keyPath, RegistryKey::kReadWrite,
                                              RegistryKey::kDefaultView);
    return key.getText(name).valueOr(u"");
}

void writeText(const std::u16string& keyPath, const std::u16string& name, const std::u16string& text) {
    RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, keyPath, RegistryKey::kReadWrite,
                                        RegistryKey::kDefaultView);
    key.setText(name, text);
}

// The result is a list in memory, made with the limit RECENT_LIBRARIES. What a caller adds to it
// reaches the registry only through writeRecent() with the same key.
RecentList readRecent(const std::u16string& dialogKey) {
    const RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, dialogKey, RegistryKey::kReadWrite,
                                              RegistryKey::kDefaultView);
    return RecentList(key.getTextList(kRecentValue), ToolLibraryDialog::RECENT_LIBRARIES);
}

void writeRecent(const std::u16string& dialogKey, const RecentList& recent) {
    RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, dialogKey, RegistryKey::kReadWrite,
                                        RegistryKey::kDefaultView);
    key.setTextList(kRecentValue, recent.getItems());
}

// The line break comes first, so that calls can simply be joined: a label "Line number" with the
// value "12" gives a new line "Line number: 12".
std::u16string labelled(const Message& label, const std::u16string& value) {
    return u"\n" + getMessageText(label) + u": " + value;
}

// Shows why a library could not be read: the parser's details for a parse
// error, the headline alone for anything else.
void reportImportFailure(platform::ui::WindowHandle owner, const DOM::SAXParseException* failure,
                         const std::u16string& url) {
    std::u16string text = getMessageText(importFailed);
    if (failure != nullptr) {
        const std::u16string code = toHexText(failure->errorCode, HEX_PREFIX | HEX_PAD);
        // This extra line break and the one labelled() begins with leave an empty line between the
        // headline and the details.
        text += u"\n" + labelled(errorCodeLabel, code) + labelled(lineNumberLabel, toText(failure->line)) +
                labelled(positionLabel, toText(failure->column)) +
                labelled(descriptionLabel, trim(failure->reason)) + labelled(sourceLabel, url);
        logError(u"failed to import document due to error " + code + u" at position " +
                 toText(failure->column) + u" on line " + toText(failure->line));
    } else {
        logError(u"failed to import document");
    }
    mfcutil::widgets::showErrorMessage(owner, getMessageText(libraryCaption), text);
}

// Refused means that load() answered false and nothing has been shown yet, so the caller must
// report it. Failed means that load() threw and loadLibrary() has already shown the message;
// reporting it again would give the user two boxes.
enum class LoadResult { Loaded, Refused, Failed };

// Reads the library at the URL; a failure that throws is shown here.
LoadResult loadLibrary(ToolLibrary& library, const std::u16string& url, platform::ui::WindowHandle owner) {
    // Only the parse error has a code, a line and a column to pass on, so it has its own handler
    // ahead of the general ones. The other two handlers pass null, which reduces the message to
    // its headline.
    try {
        return library.load(url) ? LoadResult::Loaded : LoadResult::Refused;
    } catch (const DOM::SAXParseException& e) {
        reportImportFailure(owner, &e, url);
    } catch (const Exception&) {
        reportImportFailure(owner, nullptr, url);
    } catch (const std::exception&) {
        reportImportFailure(owner, nullptr, url);
    }
    // Reached only from the handlers, since the try block returns in either case when load()
    // doesn't throw.
    return LoadResult::Failed;
}

void reportRefusedLibrary(platform::ui::WindowHandle owner, const std::u16string& url) {
    logError(format(getMessageText(importFromFailed), url));
    mfcutil::widgets::showErrorMessage(owner, getMessageText(libraryCaption),
                                       format(getMessageText(importFromFailed), url));
}

void reportFailedSave(platform::ui::WindowHandle owner, const std::u16string& path) {
    logError(format(getMessageText(exportFailed), path));
    mfcutil::widgets::showErrorMessage(owner, getMessageText(libraryCaption),
                                       format(getMessageText(exportFailed), path));
}

}  // namespace

// Builds the title afresh from library.path and the modified flag, so it has to be called after
// either of them changes. The path appears in its URL form, and a library without one shows the
// caption alone, with the mark if it is modified.
void ToolLibraryDialog::updateTitle() {
    std::u16string title = getMessageText(libraryCaption);
    if (!library.path.empty()) {
        title += u" " + library.path;
    }
    if (modified) {
        title += u" " + getMessageText(modifiedMark);
    }
    setTitle(title);
}

void ToolLibraryDialog::storeLibraryUrl(const std::u16string& url) {
    writeText(productKey(), kUrlValue, url);
}

// Answers true only when a file was written, in either format. An export to the host's format
// returns early and leaves the modified flag, the library's path and the settings as they were;
// only a save in the library's own format makes the chosen file the current one.
bool ToolLibraryDialog::saveLibraryAs(bool offerHostFormat) {
    mfcutil::widgets::SaveFileDialog dialog;
    dialog.owner = m_hWnd;
    dialog.options =
        mfcutil::widgets::SaveFileDialog::OVERWRITE_PROMPT | mfcutil::widgets::SaveFileDialog::SHOW_PATH;
    dialog.title = getMessageText(exportTitle);
    dialog.folder = readText(productKey(), kFolderValue);
    dialog.addFilter(getMessageText(allFilter), u"*.*");
    if (offerHostFormat) {
        dialog.addFilter(getMessageText(hostFilter), u"*.txt");
    }
    dialog.addFilter(getMessageText(libraryFilter), u"*.tl.xml");
    dialog.selectedFilterDescription = getMessageText(libraryFilter);
    dialog.defaultExtension = kExtension;
    // library.path holds a URL while the dialog works with local paths. A library without a path,
    // or with a URL that has no local form, starts the dialog with an empty name.
    dialog.path = library.path.empty() ? std::u16string() : toLocalPath(library.path).valueOr(u"");
    if (!dialog.run()) {
        return false;
    }
    // The folder is remembered as soon as the dialog is accepted, even if the writing below fails.
    writeText(productKey(), kFolderValue, dialog.folder);
    const std::u16string chosen = dialog.path;
    // The selected filter decides the format, not the extension of the chosen name. The comparison
    // works on the translated text, so it must use the same messages that were given to
    // addFilter(). Without the host format on offer the filter isn't looked at.
    if (offerHostFormat) {
        const std::u16string filter = dialog.getSelectedFilter();
        if (filter == getMessageText(hostFilter)) {
            return exportToMastercam(chosen);
        }
        if (filter != getMessageText(libraryFilter)) {
            return false;
        }
    }
    const DOM::Node document = library.createDocument();
    if (document.isEmpty()) {
        return false;
    }
    // A library that could not be written keeps its old file, its place in the
    // settings and its unsaved mark: the next start must not look for a file
    // that is not there.
    if (!DOM::saveDocument(document, chosen)) {
        reportFailedSave(m_hWnd, chosen);
        return false;
    }
    // From here on the file exists, so the state may follow it. updateTitle() comes last because
    // it reads both the flag and the path set here.
    modified = false;
    const std::u16string url = pathToFileUrl(chosen, true);
    library.path = url;
    // The list is read again just before the addition, so the entry is added to what the registry
    // holds now.
    RecentList recent = readRecent(getRegistryPath());
    recent.add(url);
    writeRecent(getRegistryPath(), recent);
    storeLibraryUrl(url);
    updateTitle();
    return true;
}

// Turns the library document into the host's text with a stylesheet. Everything the transformation
// needs is prepared and checked before the output is opened, so a missing stylesheet or a failed
// load never reaches the target file. Failures of the setup are partly only logged, while those of
// the stylesheet and the transformation are shown.
bool ToolLibraryDialog::exportToMastercam(const std::u16string& path) {
    const DOM::Node document = library.createDocument();
    if (document.isEmpty()) {
        logError(u"failed to create tool library document");
        return false;
    }
    XSLTransform transform;
    if (!transform.create()) {
        logError(u"failed to create XML transformation template");
        return false;
    }
    // Created empty: loadStylesheet() reads the file into it before setStylesheet() hands it to
    // the transformation.
    const DOM::Node stylesheet = DOM::createFreeThreadedDocument();
    if (stylesheet.isEmpty()) {
        logError(u"failed to create stylesheet document");
        return false;
    }
    // The folder is asked for only once the application context is known to exist.
    if (ApplicationContext::getInstance() == nullptr) {
        logError(u"failed to find the stylesheet folder");
        return false;
    }
    const std::u16string stylesheetPath = combinePath(report::getStylesheetFolder(), kStylesheetName);
    if (!isFile(stylesheetPath)) {
        logError(format(u"The stylesheet '%1' does not exist.", stylesheetPath));
        return false;
    }
    // Filled by loadStylesheet() when it fails, and then shown to the user as it is.
    std::u16string error;
    if (!report::loadStylesheet(stylesheet, stylesheetPath, error)) {
        mfcutil::widgets::showErrorMessage(m_hWnd, getMessageText(exportTitle), error);
        return false;
    }
    if (!transform.setStylesheet(stylesheet)) {
        mfcutil::widgets::showErrorMessage(m_hWnd, getMessageText(exportTitle),
                                           report::transformFailureText(nullptr));
        return false;
    }
    // The output replaces the target only once the whole text is written.
    std::unique_ptr<ReplacingFileOutputStream> output;
    try {
        output = std::make_unique<ReplacingFileOutputStream>(path);
    } catch (const Exception&) {
        logError(format(u"Failed to open file '%1' for write access.", path));
        return false;
    }
    // Every way out of this block other than through commit() leaves the target as it was.
    // commit() stands inside the try so that an Exception from it is shown like a failed
    // transformation.
    try {
        if (!transform.transform(document, *output)) {
            mfcutil::widgets::showErrorMessage(m_hWnd, getMessageText(exportTitle),
                                               report::transformFailureText(nullptr));
            return false;
        }
        output->commit();
    } catch (const DOM::XSLTException& e) {
        // Only this exception has details for the failure text; the other branches pass null.
        mfcutil::widgets::showErrorMessage(m_hWnd, getMessageText(exportTitle),
                                           report::transformFailureText(&e));
        return false;
    } catch (const Exception&) {
        mfcutil::widgets::showErrorMessage(m_hWnd, getMessageText(exportTitle),
                                           report::transformFailureText(nullptr));
        return false;
    }
    return true;
}

// Writes to a local path, not a URL, and leaves library.path, the recent list and the stored URL
// alone. After a failure the modified flag stays set, so the edits still count as unsaved.
void ToolLibraryDialog::saveLibrary(const std::u16string& localPath) {
    const DOM::Node document = library.createDocument();
    if (document.isEmpty()) {
        logError(u"Failed to create tool library document.");
        return;
    }
    if (!DOM::saveDocument(document, localPath)) {
        reportFailedSave(m_hWnd, localPath);
        return;
    }
    modified = false;
    updateTitle();
}

// Puts a loaded library in place of the current one. It takes its argument by value, so callers
// move theirs in and must not use it afterwards.
void ToolLibraryDialog::takeLibrary(ToolLibrary loaded) {
    // This must come before the assignment below, which replaces the edited library.
    if (modified) {
        // The edits that were not saved to a file still reach the shared library.
        writeBack();
    }
    library = std::move(loaded);
    modified = false;
    updateTitle();
    // The old index could lie beyond the end of the new list, so it is reset before the list and
    // the current tool are updated: 0 for the first tool, -1 when there is none.
    currentIndex = library.tools.empty() ? -1 : 0;
    updateToolList();
    updateCurrentTool();
}

// The library is read into a local object first, so a file that fails or is refused leaves the
// current library, the recent list and the stored URL unchanged.
void ToolLibraryDialog::openRecentLibrary(const std::u16string& url) {
    if (modified) {
        const QuestionAnswer answer = askSaveChanges();
        // Yes and No both go on; any other answer, such as closing the question, cancels the
        // opening.
        if (answer != QuestionAnswer::Yes && answer != QuestionAnswer::No) {
            return;
        }
    }
    ToolLibrary loaded;
    RecentList recent = readRecent(getRegistryPath());
    switch (loadLibrary(loaded, url, m_hWnd)) {
        case LoadResult::Failed:
            return;
        case LoadResult::Refused:
            reportRefusedLibrary(m_hWnd, url);
            return;
        case LoadResult::Loaded:
            break;
    }
    recent.add(url);
    writeRecent(getRegistryPath(), recent);
    storeLibraryUrl(url);
    takeLibrary(std::move(loaded));
}

// One selected file becomes the current library together with its path. Several are merged into
// one library that has only their tools and is tied to none of the files.
void ToolLibraryDialog::openLibrary() {
    if (modified) {
        const QuestionAnswer answer = askSaveChanges();
        if (answer != QuestionAnswer::Yes && answer != QuestionAnswer::No) {
            return;
        }
    }
    mfcutil::widgets::OpenFileDialog dialog;
    dialog.owner = m_hWnd;
    dialog.options = mfcutil::widgets::OpenFileDialog::PATH_MUST_EXIST |
                     mfcutil::widgets::OpenFileDialog::FILE_MUST_EXIST |
                     mfcutil::widgets::OpenFileDialog::MULTIPLE;
    dialog.title = getMessageText(importTitle);
    dialog.folder = readText(openFolderKey(), kFolderValue);
    dialog.addFilter(getMessageText(allFilter), u"*.*");
    dialog.addFilter(getMessageText(libraryFilter), u"*.tl.xml");
    dialog.selectedFilterDescription = getMessageText(libraryFilter);
    dialog.defaultExtension = kExtension;
    if (!dialog.run()) {
        return;
    }
    ToolLibrary combined;
    RecentList recent = readRecent(getRegistryPath());
    writeText(openFolderKey(), kFolderValue, dialog.folder);
    // Counts the files selected, not those read: with three selected and two failing, the one that
    // loads still takes the merging path and gives the library no path.
    const bool one = dialog.files.size() == 1;
    bool anyRead = false;
    std::u16string firstUrl;
    for (const std::u16string& name : dialog.files) {
        // The dialog gives bare names, so each is joined to the folder before it becomes a URL.
        const std::u16string url = pathToFileUrl(combinePath(dialog.folder, name), true);
        ToolLibrary loaded;
        switch (loadLibrary(loaded, url, m_hWnd)) {
            case LoadResult::Failed:
                // Its message has been shown, and the loop goes on with the next file; the break
                // further down leaves only the switch.
                continue;
            case LoadResult::Refused:
                reportRefusedLibrary(m_hWnd, url);
                // Unlike a failure, a refusal ends the whole command: tools merged from earlier
                // files are dropped and the current library stays.
                return;
            case LoadResult::Loaded:
                break;
        }
        anyRead = true;
        recent.add(url);
        // A single library is moved as a whole, whereas merging carries over the tools alone, in
        // the order of the files and without looking for duplicates.
        if (one) {
            firstUrl = url;
            combined = std::move(loaded);
        } else {
            for (ToolSpecification& tool : loaded.tools) {
                combined.tools.push_back(std::move(tool));
            }
        }
    }
    // With no file read, going on would replace the current library with an empty one.
    if (!anyRead) {
        return;
    }
    // Only a single file can be reopened as this library, so the recent list and the stored URL
    // are written only then.
    if (one) {
        writeRecent(getRegistryPath(), recent);
        storeLibraryUrl(firstUrl);
        combined.path = firstUrl;
    }
    takeLibrary(std::move(combined));
}
