#include "qor/ui/reports/SetupSheet.h"

#include <memory>
#include <utility>
#include <vector>

#include "base/DateTime.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/ReplacingFileOutputStream.h"
#include "base/TextConversion.h"
#include "base/locale/Locale.h"
#include "base/system/FileUrl.h"
#include "base/system/Files.h"
#include "base/system/OperatingSystem.h"
#include "base/system/Path.h"
#include "base/xml/DOM.h"
#include "base/xml/XMLException.h"
#include "geometry/BoundingBox3D.h"
#include "nc/NCAnalyze.h"
#include "qor/ApplicationContext.h"
#include "qor/Product.h"
#include "qor/document/ParametersDocument.h"
#include "qor/mastercam/BinaryNCIReader.h"
#include "qor/mastercam/ChainManager.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/mastercam/OperationGeometry.h"
#include "qor/opengl/OffscreenBitmap.h"
#include "qor/opengl/ToolPicture.h"
#include "qor/parameters/Parameters.h"
#include "qor/parameters/Strategy.h"
#include "qor/ui/reports/ReportStylesheet.h"

namespace {

// A picture's file name: the template with %1 replaced by the operation's number, then the extension.
std::u16string pictureName(const char16_t* name, uint32_t number, const char16_t* extension) {
    return format(name, number) + extension;
}

void addBox(XSLTransform& transform, const std::u16string& prefix, const BoundingBox3D& box) {
    const char16_t* const axes[3] = {u"x", u"y", u"z"};
    for (int axis = 0; axis < 3; ++axis) {
        transform.addParameter(prefix + u"-minimum-" + axes[axis], toText(box.minimum[axis]), u"");
        transform.addParameter(prefix + u"-maximum-" + axes[axis], toText(box.maximum[axis]), u"");
    }
}

// True when the picture holds more than its background colour.
bool hasDrawing(const OffscreenBitmap& picture) {
    const uint32_t background = picture.getPixel(0, 0);
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            if (picture.getPixel(x, y) != background) {
                return true;
            }
        }
    }
    return false;
}

// Draws the tool into a picture and saves it; false when either step fails
// or nothing was drawn (a tool without lengths).
bool saveToolPicture(const NCTool& tool, const std::u16string& path) {
    OffscreenBitmap picture;
    ToolPicture drawing(tool);
    return drawing.render(picture, PictureSize{SetupSheet::PICTURE_SIZE, SetupSheet::PICTURE_SIZE}) &&
           hasDrawing(picture) && picture.saveBMP(path);
}

// The NCI's tool with the lengths it lacks taken from the operation's tool:
// an NCI tool record of the plain layout carries no lengths.
NCTool withLengths(NCTool tool, const NCTool& operationTool) {
    for (auto field :
         {&NCTool::fluteLength, &NCTool::shoulderLength, &NCTool::bodyLength, &NCTool::shaftDiameter}) {
        if (tool.*field <= 0) {
            tool.*field = operationTool.*field;
        }
    }
    return tool;
}

// The tool's picture beside the page, or the fallback picture when the tool
// cannot be drawn or its drawing is empty; answers the picture's file name.
std::u16string writeToolPicture(const NCTool& tool, uint32_t number, const std::u16string& outputFolder,
                                const std::u16string& stylesheetFolder) {
    std::u16string toolImage = pictureName(u"tool%1", number, u".bmp");
    if (!saveToolPicture(tool, combinePath(outputFolder, toolImage))) {
        toolImage = pictureName(u"tool%1", number, u".png");
        report::copyCompanion(combinePath(stylesheetFolder, u"tool.png"),
                              combinePath(outputFolder, toolImage));
    }
    return toolImage;
}

// The points an operation holds in its chains (a drilling operation's drill
// points are most often chained).
class ChainedPoints final : public mastercam::ChainManager::ChainManagerListener {
public:
    bool onPoint(const Vector3D& position, mastercam::Entity&) override {
        points.push_back(position);
        return true;
    }
    std::vector<Vector3D> points;
};

// The operation's geometry box: its surfaces and solids, and its points,
// associated alone or chained (a drilling operation has nothing else).
BoundingBox3D geometryBox(uint32_t operationId) {
    BoundingBox3D box = mastercam::Geometry::getBoundingBox(operationId);
    bool set = box.minimum != Vector3D() || box.maximum != Vector3D();
    std::vector<Vector3D> points = mastercam::Geometry::getPoints(operationId);
    ChainedPoints chained;
    mastercam::ChainManager(operationId).traverse(&chained);
    points.insert(points.end(), chained.points.begin(), chained.points.end());
    for (const Vector3D& point : points) {
        if (set) {
            box.extend(point);
        } else {
            box = BoundingBox3D(point);
            set = true;
        }
    }
    return box;
}

// What the page says about where and when it was made: product, unit, part, date, machine, locale.
void addEnvironmentParameters(XSLTransform& transform, int32_t unit) {
    transform.addParameter(u"product", Product::getTitle(), u"");
    transform.addParameter(u"version", Product::getVersionText(), u"");
    transform.addParameter(u"unit", unit == UNIT_INCHES ? u"inches" : u"millimeters", u"");
    transform.addParameter(u"geometry", pathToFileUrl(getLongPath(MasterCam::getGeometryFileName()), true),
                           u"");
    const DateTime now = DateTime::now().toLocal();
    transform.addParameter(u"date", now.toLongDateText(), u"");
    transform.addParameter(u"time", now.toShortTimeText(), u"");
    transform.addParameter(u"machine-name", getHostName(), u"");
    const Locale* locale = getCurrentLocale();
    if (locale != nullptr && !locale->getSource().empty()) {
        transform.addParameter(u"locale-url", pathToFileUrl(locale->getSource(), true), u"");
    }
    if (const std::u16string name = Locale::getDescription(locale); !name.empty()) {
        transform.addParameter(u"locale-name", name, u"");
    }
    if (const std::u16string country = Locale::getCountry(locale); !country.empty()) {
        transform.addParameter(u"locale-country", country, u"");
    }
}

// The toolpath's distances, move counts, arcs, feed rates and machining time.
void addToolpathParameters(XSLTransform& transform, const NCStatistics& statistics) {
    transform.addParameter(u"toolpath-rapid-distance", toText(statistics.rapidDistance), u"");
    transform.addParameter(u"toolpath-lead-distance", toText(statistics.leadDistance), u"");
    transform.addParameter(u"toolpath-cutting-distance", toText(statistics.cuttingDistance), u"");
    if (statistics.getMoveCount() != 0) {
        const auto count = [](int value) { return toText(static_cast<unsigned>(value)); };
        const int arcs = statistics.cwMoves + statistics.ccwMoves;
        transform.addParameter(u"toolpath-number-of-rapid", count(statistics.rapidMoves), u"");
        transform.addParameter(u"toolpath-number-of-linear", count(statistics.linearMoves), u"");
        transform.addParameter(u"toolpath-number-of-circular", count(arcs), u"");
        if (arcs != 0) {
            transform.addParameter(u"toolpath-minimum-arc-radius", toText(statistics.minimumRadius), u"");
            transform.addParameter(u"toolpath-maximum-arc-radius", toText(statistics.maximumRadius), u"");
            transform.addParameter(u"toolpath-minimum-arc-chord-length", toText(statistics.minimumChord),
                                   u"");
            transform.addParameter(u"toolpath-maximum-arc-chord-length", toText(statistics.maximumChord),
                                   u"");
        }
        transform.addParameter(u"toolpath-minimum-feedrate", toText(statistics.minimumFeedrate), u"");
        transform.addParameter(u"toolpath-maximum-feedrate", toText(statistics.maximumFeedrate), u"");
        transform.addParameter(u"toolpath-average-feedrate", toText(statistics.getAverageFeedrate()), u"");
    }
    transform.addParameter(u"toolpath-machining-time", toText(statistics.feedTime * 60.0), u"");
}

}  // namespace

SetupSheet::SetupSheet(std::u16string outputPath, uint32_t operationId)
    : outputPath_(std::move(outputPath)), operationId_(operationId) {}

bool SetupSheet::progress(uint64_t, uint64_t, const std::u16string&) { return true; }

bool SetupSheet::generate() {
    const mastercam::Operation operation(operationId_);
    if (operation.isEmpty()) {
        return false;
    }
    const Validified<Parameters> found = OperationCache::findParameters(operationId_);
    if (!found.isValid()) {
        return false;
    }
    const Parameters parameters = found.getValue();

    const std::u16string stylesheetFolder = report::getStylesheetFolder();
    const std::u16string stylesheetPath = combinePath(stylesheetFolder, u"html-setup-sheet.xsl");
    if (!isFile(stylesheetPath)) {
        return false;
    }

    NCAnalyze analyze;
    mastercam::BinaryNCIReader reader(static_cast<int32_t>(operationId_));
    reader.setProgressListener(this);
    if (!reader.import(analyze)) {
        return false;
    }
    const NCStatistics& statistics = analyze.document;

    const std::u16string outputFolder = getFolder(outputPath_);
    if (!isFolder(outputFolder) && createFolders(outputFolder) != 0) {
        return false;
    }

    // The geometry picture is only named: nothing draws it, so the host's
    // views are not looked up (that would add a view to the user's part).
    const uint32_t number = operation.getIndex();
    const std::u16string geometryImage = pictureName(u"geometry%1", number, u".bmp");
    // The tool as the NCI describes it; an NCI without tool records (one kept
    // from before the host opened the add-in's NCI with its tool block)
    // leaves the operation's own tool to draw.
    const NCTool& operationTool = parameters.tool;
    const NCTool tool = analyze.tool.diameter > 0 ? withLengths(analyze.tool, operationTool) : operationTool;
    const std::u16string toolImage = writeToolPicture(tool, number, outputFolder, stylesheetFolder);

    XSLTransform transform;
    const DOM::Node stylesheet = DOM::createFreeThreadedDocument();
    if (stylesheet.isEmpty()) {
        return false;
    }
    const int32_t unit = MasterCam::getUnit();
    const DOM::Node document = createParametersDocument(parameters, unit);
    if (document.isEmpty()) {
        return false;
    }
    if (!report::loadStylesheet(stylesheet, stylesheetPath, errorText_)) {
        return false;
    }
    if (!transform.create()) {
        return false;
    }
    // A stylesheet that does not compile leaves the template empty, and the
    // transformation below fails with its own text.
    transform.setStylesheet(stylesheet);

    addEnvironmentParameters(transform, unit);
    transform.addParameter(u"operation-id", toText(number), u"");
    // The strategies whose documents carry no section of their own are named by it.
    transform.addParameter(
        u"strategy-name", getStrategyDisplayName(parameters.get<Strategy::Type>(ParameterID::STRATEGY)), u"");
    transform.addParameter(u"geometry-image-url", geometryImage, u"");
    transform.addParameter(u"tool-image-url", toolImage, u"");
    addBox(transform, u"geometry", geometryBox(operationId_).getNiceBoundingBox());
    addBox(transform, u"toolpath", statistics.getBoundingBox());
    addToolpathParameters(transform, statistics);
    parameters_ = transform.getParameters();

    if (!writePage(transform, document)) {
        return false;
    }
    report::copyCompanion(combinePath(stylesheetFolder, u"varno-integration-logo.png"),
                          combinePath(outputFolder, u"varno-integration-logo.png"));
    return true;
}

bool SetupSheet::writePage(XSLTransform& transform, const DOM::Node& document) {
    std::unique_ptr<ReplacingFileOutputStream> output;
    try {
        output = std::make_unique<ReplacingFileOutputStream>(outputPath_);
    } catch (const IOException&) {
        return false;
    }
    try {
        transform.transform(document, *output);
    } catch (const DOM::XSLTException& e) {
        errorText_ = report::transformFailureText(&e);
        return false;
    } catch (const Exception&) {
        errorText_ = report::transformFailureText(nullptr);
        return false;
    }
    try {
        output->commit();
    } catch (const IOException&) {
        return false;
    }
    return true;
}
