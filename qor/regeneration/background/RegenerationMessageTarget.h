#pragma once
// Where a regeneration's shown messages go besides its log: the open
// parameters dialog that shows the run. Called on the interface thread only.

#include <string>

#include "platform/ui/core/Types.h"

class RegenerationMessageTarget {
public:
    virtual void addInformationMessage(const std::u16string& text) = 0;
    virtual void addErrorMessage(const std::u16string& text) = 0;
    virtual void addWarningMessage(const std::u16string& text) = 0;
    virtual void addHintMessage(const std::u16string& text) = 0;
    // The regeneration it shows has ended: the target shows it finished.
    virtual void onGenerationCompleted() {}
    // The window that shows the run, null when none.
    virtual platform::ui::WindowHandle getTargetWindow() const { return nullptr; }

protected:
    RegenerationMessageTarget() = default;
    RegenerationMessageTarget(const RegenerationMessageTarget&) = default;
    RegenerationMessageTarget& operator=(const RegenerationMessageTarget&) = default;
    ~RegenerationMessageTarget() = default;
};
