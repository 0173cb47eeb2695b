#pragma once
// The host triangulation of one regeneration's surfaces and solids, on its
// way into an STL file: errors become the regeneration's error messages and
// progress its status.

#include <cstdint>
#include <string>

#include "qor/mastercam/MastercamTriangulator.h"

class Regenerate;

class MCXTriangulator final : public MastercamTriangulator {
public:
    // Shows the start of the step in the regeneration's status; throws
    // NullPointerException without a regeneration.
    MCXTriangulator(Regenerate* regeneration, const std::u16string& path);

    const std::string& getPath() const { return path_; }
    // What the last completion reported.
    const BoundingBox3D& getCompletedBox() const { return completedBox_; }
    uint64_t getDriveCount() const { return counters_[0]; }
    uint64_t getErrorCount() const { return counters_[1]; }

protected:
    void reportError(const std::u16string& message) override;
    void reportCompletion(const BoundingBox3D& box, uint32_t driveCount) override;
    void reportProgress(uint32_t done, uint32_t total) override;

private:
    Regenerate* regeneration_;
    std::string path_;
    uint64_t counters_[5] = {0, 0, 0, 0, 0};
    BoundingBox3D completedBox_;
};
