// The C functions of the kernel: each finds its operation in the registry and
// forwards to it; nothing thrown inside leaves them.

#include "standins/xqkernel/XQKernel.h"

#include <malloc.h>

#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/os/LargeMemory.h"
#include "standins/xqkernel/JobFile.h"
#include "standins/xqkernel/Operation.h"

namespace {

using xqk::Operation;

// Maps identifiers to operations under one mutex. Callers receive shared pointers, so an operation
// taken out by one thread lives on until calls already using it return. The lock covers only the
// lookup, never the work done on an operation, so a long run does not block calls for others.
class OperationRegistry {
public:
    int add(std::shared_ptr<Operation> op) {
        std::lock_guard lock(mutex_);
        // Identifiers count up from 1 and are not reused after a removal, so a stale one cannot
        // reach a newer operation. Stopping at INT_MAX keeps the increment from overflowing.
        if (next_ == INT_MAX)
            return -1;
        int id = next_++;
        operations_.emplace(id, std::move(op));
        return id;
    }
    std::shared_ptr<Operation> find(int id) {
        std::lock_guard lock(mutex_);
        auto it = operations_.find(id);
        return it == operations_.end() ? nullptr : it->second;
    }
    // Hands the map's reference to the caller, so that the destructor, which may take long, does
    // not run under the lock.
    std::shared_ptr<Operation> remove(int id) {
        std::lock_guard lock(mutex_);
        auto it = operations_.find(id);
        if (it == operations_.end())
            return nullptr;
        std::shared_ptr<Operation> op = std::move(it->second);
        operations_.erase(it);
        return op;
    }

private:
    std::mutex mutex_;
    std::map<int, std::shared_ptr<Operation>> operations_;
    int next_ = 1;
};

// Built on the first call; the language makes that initialisation happen once even when threads
// race for it.
OperationRegistry& registry() {
    static OperationRegistry instance;
    return instance;
}

// Calls `body` with the operation, answering `fallback` for an unknown
// identifier or when anything is thrown.
template <class R, class F>
R withOperation(int id, R fallback, F body) {
    // The local pointer keeps the operation alive for the whole of `body`, and the catch keeps
    // exceptions from crossing the C interface.
    try {
        std::shared_ptr<Operation> op = registry().find(id);
        if (!op)
            return fallback;
        return body(*op);
    } catch (...) {
        return fallback;
    }
}

// The form without a result, picked by its two arguments instead of three. An unknown identifier
// and an exception both end in silence.
template <class F>
void withOperation(int id, F body) {
    try {
        if (std::shared_ptr<Operation> op = registry().find(id))
            body(*op);
    } catch (...) {
    }
}

// Copies a message into the caller's buffer (cut to fit, always terminated).
int copyText(const std::string& text, char* buffer, int size) {
    // One byte is set aside for the terminator: a buffer of 8 takes at most 7 bytes of text. The
    // copy relies on limitText returning no more than the `n` bytes it was given.
    if (!buffer || size <= 0)
        return XQ_KERNEL_STATUS_ERROR;
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::string cut = xqk::limitText(text, n);
    std::memcpy(buffer, cut.data(), cut.size());
    buffer[cut.size()] = '\0';
    return XQ_KERNEL_STATUS_OK;
}

// The length counts 16-bit units and the path needs no terminator. A null path or a length of zero
// or less becomes an empty path, which callers pass on or refuse themselves.
std::u16string widePath(const XQChar* path, int length) {
    if (!path || length <= 0)
        return {};
    return std::u16string(path, static_cast<size_t>(length));
}

// Copies every segment, so the caller's array is needed only during the call. The caller must have
// ruled out null segments with a count above zero.
xqk::InputContour toContour(int type, const XQContour& contour, double tolerance) {
    xqk::InputContour c;
    c.type = type;
    c.tolerance = tolerance;
    c.moves.reserve(contour.count);
    for (uint32_t i = 0; i < contour.count; ++i) {
        const XQSegment& s = contour.segments[i];
        c.moves.push_back({s.type, Vector3D(s.x, s.y, s.z), Vector3D(s.xd, s.yd, s.zd)});
    }
    return c;
}

}  // namespace

extern "C" {

// The name is taken by its length, so it needs no terminator; a null or empty one gives an empty
// name. The last two arguments are ignored.
int createOperation(int strategy, const char* name, int nameLength, int, int) {
    try {
        std::string text =
            name && nameLength > 0 ? std::string(name, static_cast<size_t>(nameLength)) : std::string();
        return registry().add(std::make_shared<Operation>(strategy, std::move(text)));
    } catch (...) {
        return -1;
    }
}

void deleteOperation(int operation) {
    try {
        // Taken out of the registry first, so that no later call can find the operation while it
        // is being stopped.
        std::shared_ptr<Operation> op = registry().remove(operation);
        // Stopped and joined here, outside the registry's lock, unless another
        // call still holds it; the last holder then does it.
        if (op) {
            // The stop is requested before the wait; otherwise the wait would last for the rest of
            // the computation.
            op->requestStop();
            op->wait();
        }
        // This reference must go before memory is handed back, since blocks still owned by the
        // operation could not be returned.
        op.reset();
        // The job's meshes and indexes are gone: their blocks go back to
        // the system instead of staying with the host's process.
        platform::releaseKeptLarge();
        malloc_trim(0);
    } catch (...) {
    }
}

void setParameterInt(int operation, int number, int value) {
    withOperation(operation, [&](Operation& op) { op.setInt(number, value); });
}

void setParameterDouble(int operation, int number, double value) {
    withOperation(operation, [&](Operation& op) { op.setDouble(number, value); });
}

int setParameterPoint3D(int operation, int number, double x, double y, double z) {
    // The status constants are wrapped in int{} because the fallback fixes the result type, and
    // every return of a lambda must deduce the same one.
    return withOperation(operation, int{XQ_KERNEL_STATUS_INVALID_JOB}, [&](Operation& op) {
        op.setPoint(number, Vector3D(x, y, z));
        return int{XQ_KERNEL_STATUS_OK};
    });
}

int setParameterZLevels(int operation, const double* levels, int count) {
    return withOperation(operation, int{XQ_KERNEL_STATUS_INVALID_JOB}, [&](Operation& op) {
        // Null is accepted with a count of zero and then sets an empty list of levels.
        if (count < 0 || (count > 0 && !levels))
            return int{XQ_KERNEL_STATUS_INVALID_PARAMETERS};
        op.setZLevels(std::vector<double>(levels, levels + count));
        return int{XQ_KERNEL_STATUS_OK};
    });
}

void setToolHolder(int operation, const XQHolderSection* sections, int count) {
    withOperation(operation, [&](Operation& op) {
        std::vector<xqk::HolderSection> list;
        if (sections && count > 0)
            for (int i = 0; i < count; ++i)
                list.push_back(
                    {sections[i].height, sections[i].endRadius, sections[i].startRadius, sections[i].kind});
        // Also reached with null sections or no count, in which case the operation is given an
        // empty list.
        op.setHolder(std::move(list));
    });
}

int verifyParameters(int operation, char* buffer, int size) {
    // Handled without withOperation because an unknown identifier and an exception must also leave
    // a text in the buffer. The results of copyText are dropped: a null buffer still gets the
    // right status.
    try {
        std::shared_ptr<Operation> op = registry().find(operation);
        if (!op) {
            copyText("Operation " + std::to_string(operation) + " does not exist", buffer, size);
            return XQ_KERNEL_STATUS_INVALID_JOB;
        }
        std::string text = op->verifyText();
        copyText(text, buffer, size);
        return text.empty() ? XQ_KERNEL_STATUS_OK : XQ_KERNEL_STATUS_INVALID_PARAMETERS;
    } catch (...) {
        copyText("The parameters could not be verified", buffer, size);
        return XQ_KERNEL_STATUS_ERROR;
    }
}

int addInputContour(int operation, int type, const XQContour* contour, double tolerance) {
    return withOperation(operation, int{XQ_KERNEL_STATUS_INVALID_JOB}, [&](Operation& op) {
        // A contour with a count of zero passes this test even with null segments; the operation
        // then decides on it, and its answer is returned.
        if (!contour || (contour->count > 0 && !contour->segments))
            return int{XQ_KERNEL_STATUS_INVALID_CONTOUR};
        return op.addContour(toContour(type, *contour, tolerance));
    });
}

void loadSTL(int operation, int surfaceType, const XQChar* path, int length) {
    // A missing path is still forwarded, as an empty one, so the operation learns of the attempt.
    withOperation(operation, [&](Operation& op) { op.loadSurface(surfaceType, widePath(path, length)); });
}

int run(int operation) {
    // The computation runs inside withOperation, whose reference keeps the operation alive even if
    // another thread removes it from the registry meanwhile.
    return withOperation(operation, int{XQ_KERNEL_STATUS_INVALID_JOB},
                         [](Operation& op) { return op.run(); });
}

int runAsync(int operation) {
    return withOperation(operation, int{XQ_KERNEL_STATUS_INVALID_JOB},
                         [](Operation& op) { return op.runAsync(); });
}

void controlAsync(int operation, int command) {
    withOperation(operation, [&](Operation& op) {
        // Commands other than stop are ignored.
        if (command == XQ_CONTROL_STOP)
            op.requestStop();
    });
}

void getOperationState(int operation, XQState* state) {
    if (!state)
        return;
    // Set before the lookup, so an unknown identifier reads as inactive with no progress. The
    // record's other fields are left untouched.
    state->status = XQ_PROCESSING_STATUS_INACTIVE;
    state->progress = 0;
    withOperation(operation, [&](Operation& op) {
        state->status = op.status();
        state->progress = op.progress();
    });
}

unsigned getNumberOfOutputPasses(int operation) {
    // The fallback is 0u so that the result type is unsigned like the body's.
    return withOperation(operation, 0u, [](Operation& op) { return static_cast<unsigned>(op.passCount()); });
}

int getOutputPass(int operation, unsigned index, XQPass* pass) {
    return withOperation(operation, int{XQ_KERNEL_STATUS_INVALID_JOB}, [&](Operation& op) {
        // The operation is looked up first, so an unknown identifier answers as an invalid job
        // even when the record is null.
        if (!pass)
            return int{XQ_KERNEL_STATUS_ERROR};
        return op.pass(index, *pass) ? int{XQ_KERNEL_STATUS_OK} : int{XQ_KERNEL_STATUS_ERROR};
    });
}

int getOutputTriangles(int operation, XQTriangles* triangles) {
    return withOperation(operation, int{XQ_KERNEL_STATUS_INVALID_JOB}, [&](Operation& op) {
        if (!triangles)
            return int{XQ_KERNEL_STATUS_ERROR};
        return op.triangles(*triangles) ? int{XQ_KERNEL_STATUS_OK} : int{XQ_KERNEL_STATUS_ERROR};
    });
}

int getError(int operation, char* buffer, int size) {
    return withOperation(operation, int{XQ_KERNEL_STATUS_INVALID_JOB}, [&](Operation& op) {
        // Checked before a message is taken: nextError moves it out of the operation, and a buffer
        // that cannot hold it would lose it.
        if (!buffer || size <= 0)
            return int{XQ_KERNEL_STATUS_ERROR};
        std::string text;
        if (!op.nextError(text))
            return int{XQ_KERNEL_STATUS_ERROR};
        return copyText(text, buffer, size);
    });
}

int getWarning(int operation, char* buffer, int size) {
    return withOperation(operation, int{XQ_KERNEL_STATUS_INVALID_JOB}, [&](Operation& op) {
        // As in getError, the buffer is checked before the warning leaves the operation.
        if (!buffer || size <= 0)
            return int{XQ_KERNEL_STATUS_ERROR};
        std::string text;
        if (!op.nextWarning(text))
            return int{XQ_KERNEL_STATUS_ERROR};
        return copyText(text, buffer, size);
    });
}

int saveJob(int operation, const XQChar* path, int length) {
    return withOperation(operation, int{XQ_KERNEL_STATUS_INVALID_JOB}, [&](Operation& op) {
        std::u16string file = widePath(path, length);
        // Refused before the job's inputs are asked for.
        if (file.empty())
            return int{XQ_KERNEL_STATUS_ERROR};
        return xqk::saveJobFile(op.inputs(), file) ? int{XQ_KERNEL_STATUS_OK} : int{XQ_KERNEL_STATUS_ERROR};
    });
}

}  // extern "C"
