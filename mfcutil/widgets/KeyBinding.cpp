/*
 * Gives the menu text of a key binding through a function that can be exchanged at run time.
 */
#include "mfcutil/widgets/KeyBinding.h"

#include <atomic>

namespace mfcutil::widgets {

namespace {
std::atomic<AcceleratorTextFunction> textFunction{nullptr};
}

std::u16string acceleratorText(const KeyBinding& binding) {
    // Read once, so the null check and the call use the same function even if another thread
    // exchanges it between them.
    const AcceleratorTextFunction function = textFunction.load();
    if (binding.key == -1 || function == nullptr) {
        return {};
    }
    return function(binding);
}

AcceleratorTextFunction setAcceleratorTextFunction(AcceleratorTextFunction function) {
    return textFunction.exchange(function);
}

}  // namespace mfcutil::widgets
