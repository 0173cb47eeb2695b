#pragma once
// The home position of an operation: the first point of its chains tagged
// 'H'. Host main thread only.

#include <cstdint>

#include "qor/mastercam/ChainManager.h"
#include "qor/mastercam/Operation.h"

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
