#pragma once
// A regeneration whose run stages are recorded in order instead of computed;
// a test gives a stage something to do (report an error, abort, throw) and
// decides whether the set-up lets the run go on.

#include <functional>
#include <map>
#include <string>
#include <vector>

template <class Base>
class RecordingRun : public Base {
public:
    using Base::Base;
    using Action = std::function<void(RecordingRun&)>;

    bool isAsynchronous(bool) override {
        enter("isAsynchronous");
        return goesOn;
    }
    void prepareGeometry() override { enter("prepareGeometry"); }
    void waitForWorker() override { enter("waitForWorker"); }
    void run() override { enter("run"); }
    void writeNCI() override { enter("writeNCI"); }

    std::vector<std::string> stages;
    std::map<std::string, Action> actions;
    bool goesOn = true;

private:
    void enter(const std::string& stage) {
        stages.push_back(stage);
        if (auto found = actions.find(stage); found != actions.end()) {
            found->second(*this);
        }
    }
};
