/*
 * Names the object behind a handle by its waitable kind or, failing that, by its having a
 * descriptor; the name is written only on success.
 */
#include "platform/os/ObjectTypes.h"

#include "platform/os/Wait.h"

namespace platform {

bool queryObjectTypeName(NativeHandle handle, std::u16string& name) {
    // The shared pointer keeps the object alive through the query, even if its handle is closed
    // meanwhile.
    std::shared_ptr<KernelObject> object = lookupObject(handle);
    if (!object) {
        return false;
    }
    if (WaitableObject* waitable = object->asWaitable()) {
        switch (waitable->kind()) {
            case WaitableObject::Kind::Event:
                name = u"Event";
                return true;
            case WaitableObject::Kind::Mutex:
                name = u"Mutant";
                return true;
            case WaitableObject::Kind::Semaphore:
                name = u"Semaphore";
                return true;
            case WaitableObject::Kind::Thread:
                name = u"Thread";
                return true;
        }
    }
    if (object->descriptor() >= 0) {
        name = u"File";
        return true;
    }
    return false;
}

}  // namespace platform
