/*
 * Turns a failed allocation into messages of the regeneration on the same thread and then aborts
 * it. RegenerationOnThread fills thread-local slots that outOfMemoryHandler reads, so a thread
 * without such a scope reports nothing.
 */
#include "qor/regeneration/MemoryFailure.h"

#include "base/Format.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "platform/os/Processor.h"
#include "qor/regeneration/background/Session.h"
#include "qor/regeneration/job/KernelStream.h"

namespace {

const Message ALLOCATION_FAILED = "Failed to allocate %1 bytes of memory.";
// The new handler is not told the size asked for.
const Message ALLOCATION_OF_UNKNOWN_SIZE_FAILED = "Failed to allocate memory.";
const Message LARGEST_FREE_REGION = "The maximum continuous memory available is %1 bytes.";

thread_local KernelStream* streamOnThread = nullptr;
thread_local Session* sessionOnThread = nullptr;
thread_local bool reportingOutOfMemory = false;

}  // namespace

// Scopes may nest, but must end in reverse order on the thread that began them, since each puts
// back what it found.
RegenerationOnThread::RegenerationOnThread(KernelStream* stream, Session* session)
    : previousStream_(streamOnThread), previousSession_(sessionOnThread) {
    streamOnThread = stream;
    sessionOnThread = session;
}

RegenerationOnThread::~RegenerationOnThread() {
    streamOnThread = previousStream_;
    sessionOnThread = previousSession_;
}

int outOfMemoryHandler(uint64_t size) {
    if (reportingOutOfMemory || streamOnThread == nullptr) {
        return 0;
    }
    // Building the messages allocates too; a failure there that calls the handler again returns at
    // once instead of recursing.
    reportingOutOfMemory = true;
    try {
        streamOnThread->addErrorMessage(size != 0 ? format(getMessageText(ALLOCATION_FAILED), size)
                                                  : getMessageText(ALLOCATION_OF_UNKNOWN_SIZE_FAILED));
        streamOnThread->addInformationMessage(
            format(getMessageText(LARGEST_FREE_REGION), platform::largestFreeAddressRange()), 0);
        if (sessionOnThread != nullptr) {
            sessionOnThread->abort();
        }
    } catch (...) {
        // Out of memory while reporting it: the allocation fails all the same.
    }
    // Reached after the catch as well, so a later failure on this thread is reported again.
    reportingOutOfMemory = false;
    return 0;
}
