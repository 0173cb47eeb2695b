#pragma once
// Reads an operation's toolpath from the host's binary NCI records into an
// NCStream: the NCI the add-in wrote as well as that of the host's own
// operations. Plane coordinates of arcs are turned back, the host's canned
// drilling cycles become NCCycle expansions, turning NCI is mapped into the
// XY plane and the host's extra values travel as named string parameters.

#include <cstdint>
#include <memory>

#include "nc/NCSourceInterface.h"

class ProgressListener;

namespace mastercam {

class BinaryNCIReader final : public NCSourceInterface {
public:
    explicit BinaryNCIReader(int32_t operationId);
    ~BinaryNCIReader();
    BinaryNCIReader(const BinaryNCIReader&) = delete;
    BinaryNCIReader& operator=(const BinaryNCIReader&) = delete;

    // True when the operation's NCI was read to its end; the stream always
    // receives endDocument. False for an unknown operation, no records, an NCI
    // that is neither milling nor turning, a record of another section kind, a
    // cycle record out of place, a refused stream call or a listener that asks
    // to stop.
    bool import(NCStream& stream) override;
    // With a listener, its answer for (done, total); true without one.
    bool reportProgress(uint64_t done, uint64_t total);

    void setProgressListener(ProgressListener* listener) { listener_ = listener; }
    // With it (the default) an unknown cycle type ends the import there, as a
    // normal end; without it the cycle is read as a counter boring.
    void setStopAtUnknownCycle(bool stop) { stopAtUnknownCycle_ = stop; }
    // Whether the last import ended early at an unknown cycle.
    bool stoppedAtUnknownCycle() const { return stoppedAtUnknownCycle_; }

private:
    class Import;

    int32_t operationId_;
    ProgressListener* listener_ = nullptr;
    bool stopAtUnknownCycle_ = true;
    bool stoppedAtUnknownCycle_ = false;
};

}  // namespace mastercam
