#pragma once
// What a toolpath computation reports into besides the toolpath itself: its
// progress, whether to go on, the live-preview brackets and five kinds of
// messages. The slot order follows the toolpath stream's and is part of the
// interface. Owners delete streams as their concrete class.

#include <cstdint>
#include <string>

#include "nc/ToolpathStream.h"

// Message kinds of a regeneration.
enum MessageKind : int32_t {
    MESSAGE_INFORMATION = 0,
    MESSAGE_ERROR = 1,
    MESSAGE_WARNING = 2,
    MESSAGE_HINT = 3,
    MESSAGE_DEBUG = 4,
};

// The progress of a run: a fraction from 0 to 1 and three lines of text, the
// first of them the progress text.
struct KernelStatus {
    double progress = 0;
    std::u16string lines[3];
};

// The kernel's information record, copied as it comes.
inline constexpr size_t kKernelInfoSize = 120;

class KernelStream : public ToolpathStream {
public:
    // Answers whether to go on.
    virtual bool setStatus(const KernelStatus& status) = 0;
    virtual bool keepGoing() = 0;
    // Bracket the moves meant for the live preview only.
    virtual bool beginToolpath() = 0;
    virtual bool endToolpath() = 0;
    virtual bool addDebugMessage(const std::u16string& text) = 0;
    virtual bool addErrorMessage(const std::u16string& text) = 0;
    virtual bool addWarningMessage(const std::u16string& text) = 0;
    // With logOnly 0 the message is shown as well as logged.
    virtual bool addInformationMessage(const std::u16string& text, int32_t logOnly) = 0;
    virtual bool addHintMessage(const std::u16string& text) = 0;
    // `record` holds kKernelInfoSize bytes.
    virtual bool setKernelInfo(const void* record) = 0;
    virtual bool hasFailed() const = 0;
    virtual bool isAborting() const = 0;

protected:
    KernelStream() = default;
    KernelStream(const KernelStream&) = default;
    KernelStream& operator=(const KernelStream&) = default;
    ~KernelStream() = default;
};
