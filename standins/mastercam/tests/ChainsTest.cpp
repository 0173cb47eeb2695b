#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "standins/mastercam/Chains.h"
#include "standins/mastercam/Entities.h"
#include "standins/mastercam/Geometry.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Operations.h"
#include "testsupport/TestEnvironment.h"

#ifndef PICOJSON_USE_INT64
#define PICOJSON_USE_INT64
#endif
#include <picojson.h>

using namespace mastercam;

namespace {

class ChainsTest : public ::testing::Test {
protected:
    void SetUp() override {
        operation record;
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        opId = control::addOperation(record);
    }

    // The operation's host chains as loaded: per chain its closed flag and
    // members as "<entity kind>[r]".
    std::vector<std::string> loaded() {
        chain_manager_info info{};
        info.op_idn = opId;
        info.mode = CHAIN_MODE_LOAD;
        bool ok = false;
        chain_manager(&info, 0, &ok, 0);
        EXPECT_TRUE(ok);
        std::vector<std::string> chains;
        for (CHAIN* chain = info.chains; chain != nullptr; chain = chain->next) {
            std::string text = chain->closed ? "closed" : "open";
            for (CHAIN_ENT* member = chain->start; member != nullptr; member = member->next) {
                ent entity;
                ent association;
                EXPECT_EQ(get_ent_from_eptr(member->e_ptr, &entity), 0);
                EXPECT_EQ(get_ent_from_eptr(member->assoc, &association), 0);
                EXPECT_EQ(association.tp.eptr, member->e_ptr);
                text += " " + std::to_string(entity.id) + (member->dir != 0 ? "r" : "") + "#" +
                        std::to_string(association.tp.chain_number);
            }
            chains.push_back(text);
        }
        return chains;
    }

    control::HostScope host;
    int32_t opId = 0;
};

double radius(const double p[3]) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]); }

}  // namespace

TEST_F(ChainsTest, CurvesEvaluateOnTheirOwnRanges) {
    const double w = std::sqrt(0.5);
    DB_LIST_ENT* quarter =
        control::addNurbs(2, {{2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {0, 0, 0, 1, 1, 1}, {1, w, 1});
    ASSERT_NE(quarter, nullptr);
    ent record;
    ASSERT_EQ(get_ent_from_eptr(quarter, &record), 0);
    for (double t : {0.0, 0.3, 0.5, 1.0, 7.0}) {
        double p[3];
        ASSERT_EQ(eval_curve(&record, 0, t, p, false), 0);
        EXPECT_NEAR(radius(p), 2, 1e-12) << t;
    }
    EXPECT_NEAR(length_ent(&record).length, M_PI, 1e-3);
    double p[3];
    EXPECT_EQ(eval_curve(&record, 1, 0.5, p, false), -1);  // derivatives are not offered

    // Refused: knots decreasing, a weight of zero, too few points for the degree.
    EXPECT_EQ(control::addNurbs(1, {{0, 0, 0}, {1, 0, 0}}, {0, 1, 0.5, 2}), nullptr);
    EXPECT_EQ(control::addNurbs(1, {{0, 0, 0}, {1, 0, 0}}, {0, 0, 1, 1}, {1, 0}), nullptr);
    EXPECT_EQ(control::addNurbs(3, {{0, 0, 0}, {1, 0, 0}}, {0, 0, 0, 0, 1, 1}), nullptr);

    // A view the host lacks leaves points where they are; a defined one turns them.
    double in[3] = {1, 2, 3};
    double out[3];
    view_to_world(in, ViewNo(99), out);
    EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{1, 2, 3}));
    control::setView(99, {0, 1, 0, -1, 0, 0, 0, 0, 1}, {10, 0, 0});
    view_to_world(in, ViewNo(99), out);
    EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{8, 1, 3}));
    double m[9];
    EXPECT_EQ(get_view_matrix(5, m), 1);
    EXPECT_EQ(get_view_matrix(100, m), 0);
}

TEST_F(ChainsTest, ChainsAndEntitiesSurviveThePartFile) {
    DB_LIST_ENT* a = control::addLine({0, 0, 0}, {1, 0, 0});
    DB_LIST_ENT* b = control::addArc({1, 1, 0}, 1, -M_PI / 2, M_PI);
    control::ChainSpec group;
    group.name = u"Gruppe ä";
    group.parts = {{{{a}, {b, true}}, true}, {{{control::addPoint({4, 4, 4})}}, false}};
    control::addChain(opId, group);
    control::addChain(
        opId, control::makeChain({{control::addNurbs(1, {{0, 0, 0}, {0, 1, 0}}, {0, 0, 1, 1})}}, false));
    chain_switches().chain_ent_mask = 398;
    control::setSolidChainsAllowed(true);
    const std::vector<std::string> before = loaded();
    EXPECT_EQ(before, (std::vector<std::string>{"closed 2#1 4r#1", "open 1#1", "open 128#2"}));
    size_t entities = control::entityCount();

    qortest::TempFolder folder;
    std::string path = (folder / "part.json").string();
    control::savePartFile(path);
    control::HostScope other;
    control::loadPartFile(path);
    EXPECT_EQ(loaded(), before);
    EXPECT_EQ(control::entityCount(), entities);
    EXPECT_EQ(chain_switches().chain_ent_mask, 398);
    EXPECT_TRUE(control::solidChainsAllowed());
    // The header keeps its name and the members point at it again.
    DB_LIST_ENT* header = nullptr;
    DB_LIST_ENT* cur = db_start();
    DB_LIST_ENT* prev = nullptr;
    ent record;
    bool found = false;
    while (get_ent_assoc(&cur, &prev, &record, 2, &found) == 0 && found) {
        if (record.tp.kind == ASSOC_CHAIN_HEADER && header == nullptr) {
            header = prev;
            EXPECT_EQ(std::u16string(record.tp.name), u"Gruppe ä");
            EXPECT_EQ(record.tp.entity_count, 3);
        } else if (record.tp.kind == ASSOC_CHAIN_MEMBER && record.tp.chain_number == 1) {
            EXPECT_EQ(record.tp.header, header);
        }
    }
    EXPECT_NE(header, nullptr);

    // A member naming an entity the file lacks is refused, the state unchanged.
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = text.find("\"association\": ");
    ASSERT_NE(at, std::string::npos);
    text.insert(at + 15, "9");
    std::string broken = (folder / "broken.json").string();
    std::ofstream(broken) << text;
    EXPECT_THROW(control::loadPartFile(broken), PartFileError);
    EXPECT_EQ(loaded(), before);
}

TEST_F(ChainsTest, RemoveByRangeAndUnknownOperations) {
    for (int i = 0; i < 3; ++i) {
        control::addChain(opId, control::makeChain({{control::addLine({0, 0, 0}, {1, 0, 0})}}, false));
    }
    chain_manager_info info{};
    info.op_idn = opId;
    info.mode = CHAIN_MODE_REMOVE;
    info.first_chain = 2;
    info.last_chain = 3;
    bool ok = false;
    chain_manager(&info, 0, &ok, 0);
    EXPECT_TRUE(ok);
    EXPECT_EQ(control::hostChainNumbers(opId), (std::vector<uint32_t>{1}));
    info.op_idn = opId + 1;
    chain_manager(&info, 0, &ok, 0);
    EXPECT_FALSE(ok);
    info.op_idn = opId;
    info.mode = 3;
    chain_manager(&info, 0, &ok, 0);
    EXPECT_FALSE(ok);
}

// Operations removed from a part file by hand leave their chains under their
// identifiers; the operations the host makes with those identifiers again
// (created or duplicated) start without chains.
TEST_F(ChainsTest, AnOperationMadeWithTheIdentifierOfARemovedOneHasNoChains) {
    const auto make = [](int code, int32_t from) {
        operation record;
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        record.op_idn = from;
        record.opcode = OP_TYPE_CHOOK;
        EXPECT_TRUE(operation_manager(&record, code, nullptr));
        return record.op_idn;
    };
    const auto chainLine = [] {
        return control::makeChain({{control::addLine({0, 0, 0}, {1, 0, 0})}}, false);
    };
    control::addChain(opId, chainLine());
    for (int32_t id : {make(OPMGR_CREATE, 0), make(OPMGR_CREATE, 0)}) {
        control::addChain(id, chainLine());
        control::addChain(id, chainLine());
    }
    qortest::TempFolder folder;
    const std::string path = (folder / "part.json").string();
    control::savePartFile(path);
    {
        std::ifstream in(path);
        picojson::value part;
        ASSERT_EQ(picojson::parse(part, in), "");
        picojson::array& operations =
            part.get("sections").get("operations").get<picojson::object>()["list"].get<picojson::array>();
        ASSERT_EQ(operations.size(), 3u);
        operations.resize(1);
        std::ofstream(path) << part.serialize(true);
    }
    control::HostScope edited;
    control::loadPartFile(path);
    ASSERT_EQ(control::hostChainNumbers(opId + 1).size(), 2u) << "the removed operation's chains are there";

    const int32_t created = make(OPMGR_CREATE, 0);
    const int32_t duplicate = make(OPMGR_DUPLICATE, opId);
    EXPECT_EQ(created, opId + 1);
    EXPECT_EQ(duplicate, opId + 2);
    EXPECT_EQ(loaded(), (std::vector<std::string>{"open 2#1"})) << "the kept operation keeps its chain";
    for (int32_t id : {created, duplicate}) {
        EXPECT_TRUE(control::hostChainNumbers(id).empty()) << id;
        // Nor are the old chain records left: a first chain is number 1 again.
        control::addChain(id, chainLine());
        EXPECT_EQ(control::hostChainNumbers(id), (std::vector<uint32_t>{1})) << id;
    }
}
