/*
 * Creates a system pipe and registers each end as an object with its own handle.
 */
#include "platform/os/Pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/SystemError.h"

namespace platform {

uint32_t createPipe(NativeHandle& readEnd, NativeHandle& writeEnd, bool inheritable) {
    readEnd = nullptr;
    writeEnd = nullptr;
    int ends[2];
    // pipe2 sets close-on-exec as it creates the descriptors, leaving no moment in which a program
    // started by another thread could inherit them.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return systemErrorFromErrno(errno);
    }
    readEnd = registerObject(std::make_shared<DescriptorObject>(ends[0]), inheritable);
    writeEnd = registerObject(std::make_shared<DescriptorObject>(ends[1]), inheritable);
    return 0;
}

}  // namespace platform
