#pragma once
// A regeneration whose run stages are recorded in order instead of computed;
// a test gives a stage something to do (report an error, abort, throw) and
// decides whether the set-up lets the run go on. The fixture holds the
// add-in's context, a part file name and one operation storing a parallel
// finishing set.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/locale/LocaleTable.h"
#include "qor/ApplicationContext.h"
#include "qor/mastercam/PartFileCache.h"
#include "qor/parameters/Strategy.h"
#include "qor/tests/OperationCacheFixture.h"
#include "standins/mastercam/SessionControl.h"

template <class Base>
class RecordingRun : public Base {
public:
    using Base::Base;
    using Action = std::function<void(RecordingRun&)>;

    bool isAsynchronous(bool) override {
        enter("isAsynchronous");
        return goesOn;
    }
    bool prepareGeometry() override {
        enter("prepareGeometry");
        return prepares;
    }
    void waitForWorker() override { enter("waitForWorker"); }
    void run() override { enter("run"); }
    void writeNCI() override { enter("writeNCI"); }

    std::vector<std::string> stages;
    std::map<std::string, Action> actions;
    bool goesOn = true;
    // The preparation's answer: false when the run cannot go on at all.
    bool prepares = true;

private:
    void enter(const std::string& stage) {
        stages.push_back(stage);
        if (auto found = actions.find(stage); found != actions.end()) {
            found->second(*this);
        }
    }
};

class RecordingRunTest : public OperationCacheTest {
protected:
    void SetUp() override {
        getNativeLocale(u"Built-in");
        ApplicationContext::create();
        mastercam::control::setGeometryFileName(u"/parts/bracket.part");
        id = addStored(Parameters(Strategy::PARALLEL, UNIT_MILLIMETERS));
    }
    void TearDown() override {
        if (PartFileCache* cache = PartFileCache::getInstance()) {
            cache->lockFile.close();
        }
        ApplicationContext::destroy();
        OperationCacheTest::TearDown();
    }

    uint32_t id = 0;
};
