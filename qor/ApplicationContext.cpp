#include "qor/ApplicationContext.h"

#include <algorithm>
#include <memory>

#include "base/CodePage.h"
#include "base/system/Files.h"
#include "base/system/Path.h"
#include "base/system/TempFiles.h"
#include "qor/Options.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/MastercamDocument.h"

#ifndef QOR_KERNEL_FOLDER
#define QOR_KERNEL_FOLDER ""
#endif
#ifndef QOR_SIMULATION_FOLDER
#define QOR_SIMULATION_FOLDER ""
#endif

namespace {

std::mutex instanceMutex;
std::unique_ptr<ApplicationContext> instance;

}  // namespace

ApplicationContext::ApplicationContext() {
    for (std::string folder : {QOR_KERNEL_FOLDER, QOR_SIMULATION_FOLDER}) {
        std::u16string wide = fromUTF8(folder);
        if (!folder.empty() &&
            std::find(kernelFolders_.begin(), kernelFolders_.end(), wide) == kernelFolders_.end()) {
            kernelFolders_.push_back(wide);
        }
    }
}

ApplicationContext* ApplicationContext::getInstance() {
    std::lock_guard lock(instanceMutex);
    return instance.get();
}

ApplicationContext& ApplicationContext::create() {
    std::lock_guard lock(instanceMutex);
    if (!instance) {
        instance.reset(new ApplicationContext());
    }
    return *instance;
}

void ApplicationContext::destroy() {
    std::lock_guard lock(instanceMutex);
    instance.reset();
}

std::vector<std::u16string> ApplicationContext::getKernelFolders() const {
    std::lock_guard lock(mutex_);
    return kernelFolders_;
}

void ApplicationContext::setKernelFolders(std::vector<std::u16string> folders) {
    std::lock_guard lock(mutex_);
    kernelFolders_ = std::move(folders);
}

std::u16string ApplicationContext::getTemporaryFolder() const {
    std::u16string option = Options::options().getIntermediateFolder();
    std::u16string system = getTempFolder();
    if (system.empty()) {
        // Never fall back on the current folder.
        return isAbsolutePath(option) ? option : std::u16string();
    }
    std::u16string product = combinePath(system, u"Lumaro");
    createFolders(product);
    return combinePath(product, option);
}

const Document* ApplicationContext::getDocument() const {
    static const MastercamDocument document;
    return &document;
}

mastercam::CWnd* ApplicationContext::getMainWindow() const { return MasterCam::getMainWindow(); }
