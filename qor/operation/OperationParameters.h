#pragma once
// What a parameter set reads from its host operation besides the stored
// parameters: the home position (the first point of the chains tagged 'H');
// the planes and the tool are read by qor/mastercam/OperationReading.h. Host
// main thread only.

#include <cstdint>

#include "qor/mastercam/ChainManager.h"
#include "qor/mastercam/Operation.h"
#include "qor/parameters/Parameters.h"

// Collects the home position over a chain traversal. A chain of the home role
// whose members are not all points stops the traversal: such an operation has
// no home position, even when a point came first.
class GetHomePosition final : public mastercam::ChainManager::ChainManagerListener {
public:
    bool onChain(const mastercam::ChainManager::Chain& chain) override;
    bool onChainEnd() override;
    bool onEntity(bool reversed, mastercam::Entity& entity) override;

    const mastercam::StartPoint& getPosition() const { return position_; }

private:
    bool active_ = false;
    mastercam::StartPoint position_;
};

// The operation's home position; unset (0, 0, 0) when it has none or its
// chains cannot be walked.
mastercam::StartPoint getHomePosition(uint32_t operationId);

// Gives an operation made from a given (imported) set a slot of the part's
// tool list that carries the set's tool, and selects the operation. The first
// slot whose tool has the set's tool number is taken when its tool is
// equivalent; otherwise the user is asked whether to overwrite that tool: Yes
// takes the slot, and when operations use it writes the set's tool values into
// it (Tool::setTool) and hands them on to those operations; No takes the first
// equivalent tool of the part in the document's unit. Without such a slot the
// set's tool is added to the part. The slot and the operation's NCI file name
// are written into `set`.
void attachToolToOperation(uint32_t operationId, Parameters& set);
