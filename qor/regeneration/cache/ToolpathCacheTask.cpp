/*
 * Reads a cache file by handing this object to the raw reader, which calls back one method per
 * record. Recorded calls go into toolpath_ first and then ask the regeneration whether to go on,
 * so a refusal by either answers false to the reader. The bytes read come back through the
 * progress listener and become the regeneration's status. Call generate first and takeToolpath
 * last: taking moves the recording out, and the record callbacks need it.
 */
#include "qor/regeneration/cache/ToolpathCacheTask.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "base/Exception.h"
#include "base/FileInputStream.h"
#include "base/ProgressInputStream.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "nc/RawToolpathReader.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/regeneration/output/RecordedToolpath.h"

namespace {

constexpr Message GENERATING_FROM_CACHE("Generating toolpath from cache...");
constexpr Message CACHE_FAILED("Failed to generate toolpath from cache.");

}  // namespace

ToolpathCacheTask::ToolpathCacheTask(Regenerate* owner, std::u16string cachePath)
    : owner_(owner), cachePath_(std::move(cachePath)), toolpath_(std::make_unique<RecordedToolpath>()) {}

ToolpathCacheTask::~ToolpathCacheTask() = default;

Regenerate& ToolpathCacheTask::owner() {
    if (owner_ == nullptr) {
        throwException(NullPointerException());
    }
    return *owner_;
}

std::unique_ptr<RecordedToolpath> ToolpathCacheTask::takeToolpath() { return std::move(toolpath_); }

void ToolpathCacheTask::generate() {
    KernelStatus status;
    status.lines[0] = getMessageText(GENERATING_FROM_CACHE);
    status.lines[1] = status.lines[0];
    owner().setStatus(status);
    // While the regeneration is aborting, a read cut short is the expected end and no error is
    // added.
    auto fail = [this] {
        if (!owner_->isAborting()) {
            owner_->addErrorMessage(getMessageText(CACHE_FAILED));
        }
    };
    try {
        // The progress stream keeps a pointer to the file, so the file is declared first and
        // destroyed after it.
        FileInputStream file(cachePath_, kFileShareRead | kFileSequentialScan);
        ProgressInputStream progress(&file);
        progress.setListener(this);
        RawToolpathReader reader(this);
        const bool read = reader.read(progress);
        progress.close();
        if (!read) {
            fail();
        }
    } catch (const Exception&) {
        fail();
    } catch (const std::exception&) {
        fail();
    }
}

bool ToolpathCacheTask::begin() { return toolpath_->begin() && owner().goOn(); }

// Both progress interfaces end in the overload with a text, so the fraction is computed in one
// place.
bool ToolpathCacheTask::progress(uint64_t done, uint64_t total) { return progress(done, total, u""); }

bool ToolpathCacheTask::toolChange() { return toolpath_->toolChange() && owner().goOn(); }

bool ToolpathCacheTask::beginPass() { return false; }

bool ToolpathCacheTask::dwell(double) { return true; }

bool ToolpathCacheTask::move(const Vector3D& to, int type) {
    return toolpath_->move(to, type) && owner().goOn();
}

bool ToolpathCacheTask::arc(const Vector3D& center, const Vector3D& to, const Vector3D& normal, int type) {
    return toolpath_->arc(center, to, normal, type) && owner().goOn();
}

bool ToolpathCacheTask::move5D(const Vector3D& to, const Vector3D& direction, int type) {
    return toolpath_->move5D(to, direction, type) && owner().goOn();
}

bool ToolpathCacheTask::setIntegerParameter(const char* name, int value) {
    return toolpath_->setIntegerParameter(name, value) && owner().goOn();
}

bool ToolpathCacheTask::setFloatParameter(const char* name, double value) {
    return toolpath_->setFloatParameter(name, value) && owner().goOn();
}

bool ToolpathCacheTask::setStringParameter(const char* name, const char* value) {
    return toolpath_->setStringParameter(name, value) && owner().goOn();
}

bool ToolpathCacheTask::setWideStringParameter(const char* name, const char16_t* value) {
    return toolpath_->setWideStringParameter(name, value) && owner().goOn();
}

bool ToolpathCacheTask::end() { return toolpath_->end() && owner().goOn(); }

bool ToolpathCacheTask::progress(uint64_t done, uint64_t total, const std::u16string&) {
    Regenerate& regeneration = owner();
    KernelStatus status;
    // Without a total the division is skipped and the status keeps its initial progress. 500 of
    // 1000 gives 0.5; 1200 of 1000 is first cut to 1000 of 1000 and then to 0.999, so a full 1 is
    // not reported from here.
    if (total >= 1) {
        status.progress =
            std::min(static_cast<double>(std::min(done, total)) / static_cast<double>(total), 0.999);
    }
    return regeneration.setStatus(status);
}
