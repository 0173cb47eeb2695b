#pragma once
// A host with the add-in's application context for the report tests: an
// installation folder in the test's own folder holding a copy of the built
// stylesheet folder, and C-hook operations with a parameter set and an NCI
// written through the NCI writer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "base/CodePage.h"
#include "base/locale/LocaleTable.h"
#include "base/system/Registry.h"
#include "geometry/NCTool.h"
#include "geometry/Vector3D.h"
#include "nc/NCMoveFlags.h"
#include "qor/ApplicationContext.h"
#include "qor/Options.h"
#include "qor/Product.h"
#include "qor/mastercam/AddinDataBlock.h"
#include "qor/mastercam/BinaryNCIWriter.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/mastercam/OperationTable.h"
#include "qor/parameters/ParameterStream.h"
#include "qor/parameters/Parameters.h"
#include "standins/mastercam/GlobalsControl.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/OperationControl.h"
#include "standins/mastercam/Records.h"
#include "standins/mastercam/ToolControl.h"
#include "testsupport/TestEnvironment.h"

#include "TestPaths.h"

namespace reporttest {

namespace fs = std::filesystem;

// The moves of an operation's NCI, written between a tool change and the end.
using Moves = std::function<void(mastercam::BinaryNCIWriter&)>;

// No move at all: a tool change only.
inline void noMoves(mastercam::BinaryNCIWriter&) {}

// Straight moves only: a rapid, a plunge of 10 (the lead) and one cut of
// 25.4 and 10 mm, then a rapid up.
inline void linesOnly(mastercam::BinaryNCIWriter& w) {
    using namespace NCMoveFlags;
    w.rapid(Vector3D(0, 0, 10), 0);
    w.linear(Vector3D(0, 0, 0), 500, 0);
    w.linear(Vector3D(25.4, 0, 0), 1000, START);
    w.linear(Vector3D(25.4, 10, 0), 1000, END);
    w.rapid(Vector3D(25.4, 10, 10), 0);
}

// The same with a half circle of radius 5 in XY in the cut.
inline void withArcs(mastercam::BinaryNCIWriter& w) {
    using namespace NCMoveFlags;
    w.rapid(Vector3D(0, 0, 10), 0);
    w.linear(Vector3D(0, 0, 0), 500, 0);
    w.linear(Vector3D(25.4, 0, 0), 1000, START);
    w.arcCCW(Vector3D(25.4, 5, 0), Vector3D(25.4, 10, 0), Vector3D(0, 0, 1), 800, 0);
    w.linear(Vector3D(0, 10, 0), 1000, END);
    w.rapid(Vector3D(0, 10, 10), 0);
}

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        getNativeLocale(u"Built-in");
        fs::create_directories(installation / "stylesheets");
        fs::copy(QOR_STYLESHEET_FOLDER, installation / "stylesheets",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey(),
                                            RegistryKey::kWrite, RegistryKey::kDefaultView);
        key.setText(u"installation folder", fromUTF8(installation.string()));
        Options::Values values;
        values.stylesheetFolder = u"stylesheets";
        Options::options().set(values);
        mastercam::control::setDocumentUnit(mastercam::control::DocumentUnit::METRIC);
        ApplicationContext::destroy();
        ApplicationContext::create();
    }
    void TearDown() override {
        ApplicationContext::destroy();
        Options::options().set(Options::Values());
        MasterCam::invalidateSession();
        mastercam::OperationTable::getInstance().reload();
        OperationCache::refresh();
    }

    // A ball end mill of diameter 10.
    static NCTool ballMill() {
        NCTool tool;
        tool.type = TOOL_BALL_END_MILL;
        tool.number = 4;
        tool.diameter = 10;
        tool.cornerRadius = 5;
        tool.fluteLength = 20;
        tool.shoulderLength = 30;
        tool.bodyLength = 50;
        tool.normalizeGeometry();
        return tool;
    }

    // Adds an operation of the host type; a C-hook one stores `set`. Its NCI
    // holds one section with a tool change and the moves.
    uint32_t addOperation(const Parameters& set, const Moves& moves,
                          int16_t type = mastercam::OP_TYPE_CHOOK) {
        mastercam::operation record;
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        record.opcode = type;
        record.tl_slot = 1;
        std::copy_n(u"Finishing", 10, record.name);
        if (type == mastercam::OP_TYPE_CHOOK) {
            const std::vector<uint8_t> block = writeParameterStream(set);
            mastercam::setMetaInformation(&record, block.data(), block.size());
        }
        // The host's tool in slot 1: a ball mill (host code 11) of diameter 10.
        mastercam::tp_tool tool;
        std::memset(static_cast<void*>(&tool), 0, sizeof tool);
        tool.slot = 1;
        tool.tool_no = 4;
        tool.type = 11;
        tool.dia = 10;
        tool.metric = 1;
        tool.layout = mastercam::CLASSIC_LAYOUT_EXTENDED;
        tool.flute_len = 20;
        tool.shoulder_len = 30;
        tool.body_len = 50;
        tool.shaft_dia = 10;
        EXPECT_TRUE(mastercam::control::setTool(tool));
        const auto id = static_cast<uint32_t>(mastercam::control::addOperation(record));
        MasterCam::beginSession();
        OperationCache::refresh();
        mastercam::BinaryNCIWriter writer(static_cast<int32_t>(id));
        EXPECT_TRUE(writer.beginDocument());
        EXPECT_TRUE(writer.setTool(ballMill()));
        EXPECT_TRUE(writer.beginSection());
        EXPECT_TRUE(writer.toolChange());
        moves(writer);
        EXPECT_TRUE(writer.endSection());
        EXPECT_TRUE(writer.endDocument());
        return id;
    }
    uint32_t addOperation(const Moves& moves) {
        return addOperation(Parameters(Strategy::PARALLEL, UNIT_MILLIMETERS), moves);
    }

    std::u16string path(const std::string& name) const { return fromUTF8((folder / name).string()); }

    qortest::TempFolder folder;
    mastercam::control::HostScope host;
    const fs::path installation = folder / "install";
};

}  // namespace reporttest

#include <libxml/HTMLparser.h>
#include <libxml/xpath.h>

namespace reporttest {

// The text of the first node an XPath finds in an HTML file; "<none>" when
// nothing is found, "<unreadable>" when the file does not parse.
inline std::string htmlText(const fs::path& file, const std::string& xpath) {
    htmlDocPtr document =
        htmlReadFile(file.c_str(), "utf-8", HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    if (document == nullptr) {
        return "<unreadable>";
    }
    std::string text = "<none>";
    xmlXPathContextPtr context = xmlXPathNewContext(document);
    xmlXPathObjectPtr found =
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath.c_str()), context);
    if (found != nullptr && found->nodesetval != nullptr && found->nodesetval->nodeNr > 0) {
        xmlChar* content = xmlNodeGetContent(found->nodesetval->nodeTab[0]);
        text = content != nullptr ? reinterpret_cast<const char*>(content) : "";
        xmlFree(content);
        // Collapse the white space the indenting output puts around values.
        const auto first = text.find_first_not_of(" \n\t");
        const auto last = text.find_last_not_of(" \n\t");
        text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    }
    xmlXPathFreeObject(found);
    xmlXPathFreeContext(context);
    xmlFreeDoc(document);
    return text;
}

}  // namespace reporttest
