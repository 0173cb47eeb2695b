// The host program's "execute_dll" for the function table's tests: loaded
// into the global scope by a test, where the add-in looks the function up as
// it looks it up in the host program. Each call is handed to the test's
// callback.

#define QOR_HOST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void (*callback)(const char* library) = nullptr;

}  // namespace

QOR_HOST_EXPORT int execute_dll(const char* library) {
    if (callback != nullptr) {
        callback(library);
    }
    return 1;
}

QOR_HOST_EXPORT void set_execute_dll_callback(void (*function)(const char* library)) { callback = function; }
