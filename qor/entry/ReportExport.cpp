// What a program that drives the add-in through its library as the host does
// (the host program's batch job) asks it to write of one operation: the setup
// sheet and the toolpath statistics page into a folder, the operation's
// parameters document, as the host's operation manager exports it, and the
// warnings of its last regeneration, as the main menu's log shows them.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/MessageQueue.h"
#include "qor/document/ParametersDocument.h"
#include "qor/entry/HookDispatcher.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/parameters/Parameters.h"
#include "qor/regeneration/job/KernelStream.h"
#include "qor/ui/reports/OperationReports.h"

namespace {

// Copies the text into the caller's buffer, cut at a whole UTF-8 character
// when it does not fit; nothing for a null or empty buffer.
void putText(const std::string& text, char* buffer, size_t capacity) {
    if (buffer == nullptr || capacity == 0) {
        return;
    }
    size_t length = text.size() < capacity ? text.size() : capacity - 1;
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        --length;
    }
    text.copy(buffer, length);
    buffer[length] = '\0';
}

}  // namespace

// Writes "<name>.html" and "<name>-statistics.html" of the operation into the
// folder (UTF-8 texts). 0 when both were written; 1 with the reason in
// `error` otherwise. Runs on the host's interface thread, as every entry.
extern "C" __attribute__((visibility("default"))) int write_operation_reports(uint32_t operationId,
                                                                              const char* folder,
                                                                              const char* name, char* error,
                                                                              size_t errorCapacity) {
    putText(std::string(), error, errorCapacity);
    if (folder == nullptr || name == nullptr || *folder == '\0' || *name == '\0') {
        putText("no folder or name for the pages", error, errorCapacity);
        return 1;
    }
    try {
        ensureApplicationContext();
        prepareOperationReports();
        std::u16string failure;
        if (writeOperationReports(operationId, fromUTF8(folder), fromUTF8(name), failure)) {
            return 0;
        }
        putText(failure.empty() ? std::string("the pages were not written") : toUTF8(failure), error,
                errorCapacity);
    } catch (const Exception& e) {
        putText(toUTF8(e.getMessage()), error, errorCapacity);
    } catch (const std::exception& e) {
        putText(e.what(), error, errorCapacity);
    } catch (...) {
        putText("the pages were not written", error, errorCapacity);
    }
    return 1;
}

// Writes the operation's parameters document (UTF-8 path) in the unit its set
// holds its lengths in. 0 when written; 1 with the reason in `error` otherwise
// (not an operation of the add-in, or the file could not be written). Runs
// on the host's interface thread, as every entry.
extern "C" __attribute__((visibility("default"))) int write_operation_parameters(uint32_t operationId,
                                                                                 const char* path,
                                                                                 char* error,
                                                                                 size_t errorCapacity) {
    putText(std::string(), error, errorCapacity);
    if (path == nullptr || *path == '\0') {
        putText("no file for the parameters document", error, errorCapacity);
        return 1;
    }
    try {
        ensureApplicationContext();
        // A session of its own, as every hook call, with the host's operations read afresh.
        MasterCam::beginSession();
        OperationCache::refresh();
        Parameters set;
        std::vector<std::u16string> warnings;
        if (!Parameters::loadFromOperation(operationId, set, warnings)) {
            putText("operation " + std::to_string(operationId) + " holds no parameters of the add-in", error,
                    errorCapacity);
            return 1;
        }
        if (exportParametersToFile(set, fromUTF8(path), set.get<int32_t>(ParameterID::UNIT))) {
            return 0;
        }
        putText(std::string("the parameters document could not be written to ") + path, error, errorCapacity);
    } catch (const Exception& e) {
        putText(toUTF8(e.getMessage()), error, errorCapacity);
    } catch (const std::exception& e) {
        putText(e.what(), error, errorCapacity);
    } catch (...) {
        putText("the parameters document was not written", error, errorCapacity);
    }
    return 1;
}

// The warnings the operation's last regeneration showed (not those kept for
// its log only), a UTF-8 line each, into `buffer` (cut at a whole character
// when it does not fit). Answers the length of the whole text, so that a
// caller can ask again with room for it. Runs on the host's interface
// thread, as every entry.
extern "C" __attribute__((visibility("default"))) size_t read_operation_warnings(uint32_t operationId,
                                                                                 char* buffer,
                                                                                 size_t capacity) {
    std::string text;
    for (const QueuedMessage& message : OperationCache::getMessages(operationId)) {
        if (message.kind == MESSAGE_WARNING && message.flag == 0) {
            text += toUTF8(message.text) + "\n";
        }
    }
    putText(text, buffer, capacity);
    return text.size();
}
