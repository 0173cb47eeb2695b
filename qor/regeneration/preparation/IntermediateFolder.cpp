// Choosing and locking the intermediate folder of a regeneration.

#include <string>

#include "base/Exception.h"
#include "base/Format.h"
#include "base/TextConversion.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "base/system/File.h"
#include "base/system/Files.h"
#include "base/system/Path.h"
#include "base/system/Process.h"
#include "base/system/SystemErrorText.h"
#include "base/system/TempFiles.h"
#include "qor/ApplicationContext.h"
#include "qor/mastercam/PartFileCache.h"
#include "qor/regeneration/Leftovers.h"
#include "qor/regeneration/Regenerate.h"

namespace {

constexpr Message createFolderFailed("Failed to create folder for intermediate files.");
constexpr Message createSubfolderFailedNamed(
    "Failed to create intermediate folder '%1' due to: %2 (system error %3).");
constexpr Message createSubfolderFailed("Failed to create intermediate folder '%1' (system error %2).");
constexpr Message lockFailed("Failed to acquire lock on intermediate folder.");

const char16_t* const kLockFileName = u".lock";

// The lock: read and write, created anew, gone when its last handle closes,
// others may only read it; never through a link.
uint32_t openLock(const std::u16string& folder, File& lock) {
    return lock.open(combinePath(folder, kLockFileName), kFileAccessRead | kFileAccessWrite,
                     kFileCreateOrTruncate | kFileDeleteOnClose | kFileShareRead | kFileNoFollow);
}

// The subfolder named by this process's number, when this process made it:
// no later process takes it again, so it goes when the process ends.
class ProcessFolder {
public:
    ~ProcessFolder() {
        if (!path_.empty()) {
            deleteFolderTree(path_);
        }
    }
    void made(const std::u16string& path) { path_ = path; }

private:
    std::u16string path_;
};

ProcessFolder processFolder;

}  // namespace

bool Regenerate::lockIntermediateFolder() {
    PartFileCache* cache = PartFileCache::getInstance();
    Handle& heldLock = cache != nullptr ? cache->lockFile : paths.lockFile;
    std::u16string candidate;
    if (cache != nullptr && cache->lockFile.isOpen()) {
        if (pathExists(cache->lockedFolder)) {
            candidate = cache->lockedFolder;
        } else {
            cache->lockFile.close();
        }
    }
    if (candidate.empty()) {
        ApplicationContext* context = ApplicationContext::getInstance();
        if (context == nullptr) {
            throwException(NullPointerException());
        }
        candidate = context->getTemporaryFolder();
        // The folder is private to the user: made 0700, and a link or a folder
        // of another user is refused rather than written through.
        if (candidate.empty() || preparePrivateFolder(candidate) != 0) {
            setFailed();
            logError(getMessageText(createFolderFailed));
        }
        File lock;
        // Only a lock that was tried and refused sends the run to a subfolder.
        if (goOn() && openLock(candidate, lock) != 0) {
            candidate = combinePath(candidate, toText(Process::getCurrentId()));
            const bool existed = pathExists(candidate);
            const uint32_t created = preparePrivateFolder(candidate);
            if (created == 0 && !existed) {
                processFolder.made(candidate);
            }
            if (created != 0) {
                setFailed();
                const Validified<std::u16string> name = getErrorName(created);
                logError(name.isValid() ? formatMessage(createSubfolderFailedNamed, candidate, *name, created)
                                        : formatMessage(createSubfolderFailed, candidate, created));
            }
            if (goOn() && openLock(candidate, lock) != 0) {
                setFailed();
                logError(getMessageText(lockFailed));
            }
        }
        if (lock.isOpen()) {
            // The folder is this process's now: what killed runs left there goes.
            removeLeftovers(candidate);
            const std::string text =
                "This file has been locked by process " + std::to_string(Process::getCurrentId()) + ".";
            lock.write(text.data(), static_cast<uint32_t>(text.size()));
            heldLock = lock.getHandle();
            if (cache != nullptr) {
                cache->lockedFolder = candidate;
            }
        }
    }
    paths.intermediateFolder = candidate;
    return true;
}
