#pragma once
// The first failure of a mesh writer's run, as the user reads it: the
// output's text followed by the system's reason ("disk full - system error
// 112"). The writers answer false instead of throwing through their bool
// interface, and keep this text for the caller to show.

#include <exception>
#include <string>

#include "base/CodePage.h"
#include "base/Exception.h"

class WriteFailure {
public:
    // Keeps the first failure's text; answers false for the writer to return.
    bool fail(const Exception& failure);
    // A failure without an exception of ours (the standard library's, say).
    bool fail(std::u16string text);
    bool failed() const { return failed_; }
    void clear();
    // Empty while nothing failed.
    const std::u16string& text() const { return text_; }

private:
    bool failed_ = false;
    std::u16string text_;
};

// Runs the writing; what it throws is kept as the failure and answered false.
template <typename Write>
bool guarded(WriteFailure& failure, Write&& write) {
    try {
        write();
        return true;
    } catch (const Exception& thrown) {
        return failure.fail(thrown);
    } catch (const std::exception& thrown) {
        return failure.fail(fromUTF8(thrown.what()));
    }
}
