#pragma once
// One call handed to a dialog's thread by another thread: a numbered command
// with its arguments, and the result the dialog's invoke answered.

#include <cstdint>
#include <utility>
#include <vector>

#include "base/Variant.h"

namespace mfcutil::widgets {

// The message of a call the sender waits for, and of one it only posts.
inline constexpr uint32_t kSynchronousCallMessage = 0x9000;
inline constexpr uint32_t kAsynchronousCallMessage = 0x9001;

struct UIThreadCall {
    UIThreadCall(int32_t command_, std::vector<Variant> arguments_)
        : command(command_), arguments(std::move(arguments_)) {}

    int32_t command = 0;
    std::vector<Variant> arguments;
    Variant result;
};

}  // namespace mfcutil::widgets
