#pragma once
// The unit of work a regeneration's worker runs: the protected run, then the
// output into the operation's NCI, which follows whatever the run reported.
// Nothing thrown leaves it: what escapes either stage becomes an error of the
// regeneration.

#include "base/TaskManager.h"

class Regenerate;

class RegenerationTask final : public TaskManager::Task {
public:
    // The regeneration is not owned and outlives the task.
    explicit RegenerationTask(Regenerate* regeneration) : regeneration_(regeneration) {}

    void run() override;

    Regenerate* getRegeneration() const { return regeneration_; }

private:
    Regenerate* regeneration_;
};
