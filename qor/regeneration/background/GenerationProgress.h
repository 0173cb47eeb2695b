#pragma once
// The windows a running regeneration shows its progress in: the operation's
// parameters sheet opened in generation mode (its generation page), or the
// small generation dialog. Both belong to the add-in's dialogs, which install
// them through RegenerationSheets; the regeneration only calls them, on the
// interface thread.

#include <cstdint>
#include <string>

#include "qor/regeneration/background/GenerationDisplay.h"
#include "qor/regeneration/background/RegenerationMessageTarget.h"

struct MemoryStatusRecord;

// A parameters sheet in generation mode: its messages, what the output to NCI
// shows in it, and its generation page.
class GenerationSheet : public RegenerationMessageTarget, public GenerationDisplay {
public:
    virtual void setTask(const std::u16string& text) = 0;
    virtual void setTaskProgress(const std::u16string& text, double fraction) = 0;
    virtual void setElapsedTime(const std::u16string& text) = 0;
    virtual void setProcessingTime(const std::u16string& text) = 0;
    // Processor count, active processors, the process's priority class and
    // the usage from 0 to 1.
    virtual void setProcessorStatus(uint32_t processors, uint32_t active, int32_t priority, double usage) = 0;
    virtual void setMemoryStatus(const MemoryStatusRecord& status) = 0;
    virtual void setRunning() = 0;
    virtual void setCompleted() = 0;

protected:
    GenerationSheet() = default;
    GenerationSheet(const GenerationSheet&) = default;
    GenerationSheet& operator=(const GenerationSheet&) = default;
    ~GenerationSheet() = default;
};

// The small progress dialog; destroying it closes its window.
class GenerationDialog {
public:
    virtual ~GenerationDialog() = default;
    // Creates the window over the host's main window, centred over it, with
    // the title and status text, shown without being activated.
    virtual void show(const std::u16string& title, const std::u16string& status) = 0;
    virtual void hide() = 0;
    virtual void setStatusText(const std::u16string& text) = 0;
    virtual void setElapsedTime(const std::u16string& text) = 0;
    virtual void setProcessingTime(const std::u16string& text) = 0;
    // From 0 to 1.
    virtual void setProgress(double fraction) = 0;
    virtual bool isAbortRequested() const = 0;

protected:
    GenerationDialog() = default;
    GenerationDialog(const GenerationDialog&) = default;
    GenerationDialog& operator=(const GenerationDialog&) = default;
};
