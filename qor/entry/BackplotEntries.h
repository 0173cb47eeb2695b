#pragma once
// The backplot and verify entries: the add-in's operations selected in the
// host's operation manager that carry a toolpath are read back from the
// host's NCI into the process-wide backplot toolpath, shown by a modeless
// panel over the host, and the entry waits for the host's next input event
// (the user's Escape, or the panel's close) before it empties the toolpaths
// and destroys the panel. Everything runs on the host's interface thread.

#include <cstdint>
#include <list>
#include <string>

#include "base/InputStream.h"

namespace Global {
class LiveToolpath;
// Set while the backplot panel waits; the verify panel's check box also sets it.
extern bool backplotActive;
}  // namespace Global

// The selected operations with NCI in the host's order; a line for each one
// left out for want of NCI, and for each dirty one, is appended to `message`.
std::list<uint32_t> getSelectedOperations(std::u16string& message);

// Reads the operations' NCI into the target (cursor at the start, distance
// index and ranges built); a line for each operation that could not be read
// is appended to `message`. False only without a target.
bool readOperationsNCI(const std::list<uint32_t>& ids, Global::LiveToolpath* target, std::u16string& message);

// The host's status bar while NCI is read: "Importing toolpath (12.5%)...".
class ProgressStatusBar final : public ProgressListener {
public:
    explicit ProgressStatusBar(uint64_t total) : total_(total) {}
    // The reader's progress within the operation being read; never asks to stop.
    bool progress(uint64_t done, uint64_t total, const std::u16string& text) override;
    // An operation was read whole.
    void addDone(uint64_t bytes) { done_ += bytes; }
    // The fraction shown for the reader's progress: 0 without a total, at most 0.999.
    double fraction(uint64_t done) const;

private:
    uint64_t done_ = 0;
    uint64_t total_;
};

void backplotEntry();
void verifyEntry();
