// A COM server module for the registration tests: its DllRegisterServer answers
// what the function the test hands it answers (E_FAIL without one), so a test
// can register through the process's own registry.

#include <cstdint>

namespace {

using Registration = int32_t (*)();
Registration registration = nullptr;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void setRegistration(Registration function) {
    registration = function;
}

__attribute__((visibility("default"))) int32_t DllRegisterServer() {
    return registration != nullptr ? registration() : static_cast<int32_t>(0x80004005u);
}
}
