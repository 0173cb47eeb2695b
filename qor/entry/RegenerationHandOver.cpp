#include "qor/entry/RegenerationHandOver.h"

#include <string>

#include "qor/Product.h"
#include "qor/entry/MultiThreadedToolpath.h"
#include "qor/mastercam/HostMessage.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationSnapshot.h"
#include "standins/mastercam/ToolpathObjects.h"

bool handOverRegeneration(const mastercam::Operation& operation) {
    auto context = std::make_shared<mastercam::SystemContext>();
    auto toolpath = std::make_shared<MultiThreadedToolpath>(context, OperationSnapshot(operation));
    return submitRegeneration(toolpath, context, MasterCam::isMultiThreadable(operation.getId()));
}

bool submitRegeneration(const std::shared_ptr<MultiThreadedToolpath>& toolpath,
                        const std::shared_ptr<mastercam::SystemContext>& context, bool prepareGeometry) {
    // A folder that cannot be locked fails the run, which the host then ends.
    toolpath->lockIntermediateFolder();
    // The preparation refuses only a run that cannot go on at all (its
    // parameters, its rest material); what else goes wrong is reported as the
    // run's own messages, and the host's run stops at them.
    if (prepareGeometry) {
        toolpath->takeCacheSettings();
    }
    if (prepareGeometry && !toolpath->prepareGeometry()) {
        return false;
    }
    if (!mastercam::SubmitToolPathObjectForProcessing(toolpath, context)) {
        std::u16string text;
        for (const std::u16string& error : toolpath->getErrorMessages()) {
            text += error + u"\n";
        }
        showHostMessage(text, Product::getTitle());
        return false;
    }
    return true;
}
