/*
 * Loads an off-screen OpenGL renderer (OSMesa) at run time and defines gl* functions that forward
 * into it. One macro list generates the slots, the address lookups, the publishing and the extern
 * "C" functions, so these stay in step. offscreenRenderer loads the library on first use, fills
 * the slots and then publishes the renderer; from then on a forwarded call goes through its slot.
 * Until its slot is filled, a call does nothing and returns a zero value. The shared state lives
 * in one Loader, guarded by its mutex, with atomics for the paths that take no lock.
 */
#include "platform/ui/gl/OffscreenRenderer.h"

#include <GL/gl.h>

#include <atomic>
#include <mutex>
#include <utility>

#include "platform/os/Modules.h"

// The gl* entry points forwarded to the renderer: result, name, parameters,
// arguments. Each definition below must match its declaration in <GL/gl.h>.
#define QOR_FORWARDED_GL_ENTRY_POINTS(X)                                                                     \
    X(void, glBegin, (GLenum mode), (mode))                                                                  \
    X(void, glBlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor))                               \
    X(void, glClear, (GLbitfield mask), (mask))                                                              \
    X(void, glClearColor, (GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha),                     \
      (red, green, blue, alpha))                                                                             \
    X(void, glClearDepth, (GLclampd depth), (depth))                                                         \
    X(void, glColor3f, (GLfloat red, GLfloat green, GLfloat blue), (red, green, blue))                       \
    X(void, glColor4d, (GLdouble red, GLdouble green, GLdouble blue, GLdouble alpha),                        \
      (red, green, blue, alpha))                                                                             \
    X(void, glColor4f, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha), (red, green, blue, alpha)) \
    X(void, glColorMaterial, (GLenum face, GLenum mode), (face, mode))                                       \
    X(void, glDepthFunc, (GLenum func), (func))                                                              \
    X(void, glDisable, (GLenum cap), (cap))                                                                  \
    X(void, glEnable, (GLenum cap), (cap))                                                                   \
    X(void, glEnd, (void), ())                                                                               \
    X(void, glFinish, (void), ())                                                                            \
    X(void, glFlush, (void), ())                                                                             \
    X(void, glGetBooleanv, (GLenum pname, GLboolean * params), (pname, params))                              \
    X(void, glGetDoublev, (GLenum pname, GLdouble * params), (pname, params))                                \
    X(GLenum, glGetError, (void), ())                                                                        \
    X(void, glGetIntegerv, (GLenum pname, GLint * params), (pname, params))                                  \
    X(void, glGetMaterialfv, (GLenum face, GLenum pname, GLfloat * params), (face, pname, params))           \
    X(const GLubyte*, glGetString, (GLenum name), (name))                                                    \
    X(void, glHint, (GLenum target, GLenum mode), (target, mode))                                            \
    X(void, glLightfv, (GLenum light, GLenum pname, const GLfloat* params), (light, pname, params))          \
    X(void, glLineWidth, (GLfloat width), (width))                                                           \
    X(void, glLoadIdentity, (void), ())                                                                      \
    X(void, glLoadMatrixd, (const GLdouble* m), (m))                                                         \
    X(void, glMaterialf, (GLenum face, GLenum pname, GLfloat param), (face, pname, param))                   \
    X(void, glMaterialfv, (GLenum face, GLenum pname, const GLfloat* params), (face, pname, params))         \
    X(void, glMatrixMode, (GLenum mode), (mode))                                                             \
    X(void, glMultMatrixd, (const GLdouble* m), (m))                                                         \
    X(void, glNormal3d, (GLdouble nx, GLdouble ny, GLdouble nz), (nx, ny, nz))                               \
    X(void, glOrtho,                                                                                         \
      (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar),         \
      (left, right, bottom, top, zNear, zFar))                                                               \
    X(void, glPolygonMode, (GLenum face, GLenum mode), (face, mode))                                         \
    X(void, glRotated, (GLdouble angle, GLdouble x, GLdouble y, GLdouble z), (angle, x, y, z))               \
    X(void, glScaled, (GLdouble x, GLdouble y, GLdouble z), (x, y, z))                                       \
    X(void, glShadeModel, (GLenum mode), (mode))                                                             \
    X(void, glTranslated, (GLdouble x, GLdouble y, GLdouble z), (x, y, z))                                   \
    X(void, glVertex2f, (GLfloat x, GLfloat y), (x, y))                                                      \
    X(void, glVertex3d, (GLdouble x, GLdouble y, GLdouble z), (x, y, z))                                     \
    X(void, glVertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))                                        \
    X(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))

namespace platform::ui {
namespace {

// Where each forwarded entry point goes: null until the renderer is loaded.
struct ForwardedEntryPoints {
// For glEnd this declares an atomic pointer member named glEnd. decltype(&::name) takes the type
// from <GL/gl.h>, the leading :: picking the global function rather than the member.
#define QOR_GL_SLOT(result, name, parameters, arguments) std::atomic<decltype(&::name)> name{nullptr};
    QOR_FORWARDED_GL_ENTRY_POINTS(QOR_GL_SLOT)
#undef QOR_GL_SLOT
};
// Constant-initialised, so a gl* call made during another file's static initialisation already
// finds null slots.
ForwardedEntryPoints forwarded;

// The forwarded entry points as the library defines them.
struct RendererLibrary {
    OffscreenRenderer renderer;
#define QOR_GL_ADDRESS(result, name, parameters, arguments) decltype(&::name) name = nullptr;
    QOR_FORWARDED_GL_ENTRY_POINTS(QOR_GL_ADDRESS)
#undef QOR_GL_ADDRESS
};

// The result of a call made with no renderer loaded: glGetError gives 0, which is GL_NO_ERROR, and
// glGetString gives null.
template <typename Result>
Result nothing() {
    return Result{};
}
template <>
void nothing<void>() {}

// Keeps only the first missing name in failure, so loadLibrary can run through its lookups and
// test that text once at the end.
template <typename Function>
bool findEntry(void* base, const char* name, Function& entry, std::string& failure) {
    entry = reinterpret_cast<Function>(findProcedure(base, name));
    if (!entry && failure.empty())
        failure = std::string("it does not define ") + name;
    return entry != nullptr;
}

bool loadLibrary(const std::string& library, RendererLibrary& loaded, std::string& failure) {
    // Needed because findEntry leaves a non-empty text alone: the reason from an earlier attempt
    // would make a good library look unusable.
    failure.clear();
    void* base = loadModule(library);
    if (!base) {
        failure = "the off-screen renderer " + library + " cannot be loaded: " + moduleLoadFailure();
        return false;
    }
    OffscreenRenderer& r = loaded.renderer;
    findEntry(base, "OSMesaCreateContextAttribs", r.createContextAttribs, failure);
    findEntry(base, "OSMesaDestroyContext", r.destroyContext, failure);
    findEntry(base, "OSMesaMakeCurrent", r.makeCurrent, failure);
    findEntry(base, "OSMesaPixelStore", r.pixelStore, failure);
    findEntry(base, "OSMesaGetProcAddress", r.getProcAddress, failure);
#define QOR_GL_FIND(result, name, parameters, arguments) findEntry(base, #name, loaded.name, failure);
    QOR_FORWARDED_GL_ENTRY_POINTS(QOR_GL_FIND)
#undef QOR_GL_FIND
    if (!failure.empty()) {
        failure = "the off-screen renderer " + library + " is not usable: " + failure;
        // The addresses already stored in loaded point into this module, so they must not be used
        // after a false return.
        freeModule(base);
        return false;
    }
    return true;
}

// The mutex guards library, failure and the filling of loaded. renderer is stored last and not
// reset, so a non-null value means loaded is complete and can be read without the lock.
struct Loader {
    std::mutex mutex;
    std::string library = QOR_OFFSCREEN_RENDERER_LIBRARY;
    std::string failure;
    RendererLibrary loaded;
    std::atomic<const OffscreenRenderer*> renderer{nullptr};
};

Loader& loader() {
    static Loader* instance = new Loader;  // the renderer stays loaded until the process ends
    return *instance;
}

}  // namespace

// Leaves the shared Loader and the forwarding slots alone, so gl* calls are unaffected. On success
// the module is not freed, which keeps the copied function pointers valid; on failure renderer is
// unchanged.
bool loadOffscreenRendererLibrary(const std::string& library, OffscreenRenderer& renderer,
                                  std::string& failure) {
    RendererLibrary loaded;
    if (!loadLibrary(library, loaded, failure))
        return false;
    renderer = loaded.renderer;
    return true;
}

// Checks twice: first without the lock, for the usual case, then under it, because another thread
// may have finished loading while this one waited. A failed load is not remembered, so the next
// call tries again.
const OffscreenRenderer* offscreenRenderer() {
    Loader& l = loader();
    // The acquire pairs with the release store below, so a thread that sees the pointer also sees
    // the filled table behind it.
    if (const OffscreenRenderer* loaded = l.renderer.load(std::memory_order_acquire))
        return loaded;
    std::lock_guard lock(l.mutex);
    if (const OffscreenRenderer* loaded = l.renderer.load(std::memory_order_relaxed))
        return loaded;
    if (!loadLibrary(l.library, l.loaded, l.failure))
        return nullptr;
// The slots are filled before the renderer pointer is stored; in the other order a thread could
// obtain the renderer and have its gl* calls do nothing.
#define QOR_GL_PUBLISH(result, name, parameters, arguments) \
    forwarded.name.store(l.loaded.name, std::memory_order_release);
    QOR_FORWARDED_GL_ENTRY_POINTS(QOR_GL_PUBLISH)
#undef QOR_GL_PUBLISH
    l.renderer.store(&l.loaded.renderer, std::memory_order_release);
    return &l.loaded.renderer;
}

// Does not start a load: null until offscreenRenderer has succeeded once.
const OffscreenRenderer* loadedOffscreenRenderer() {
    return loader().renderer.load(std::memory_order_acquire);
}

std::string offscreenRendererFailure() {
    Loader& l = loader();
    // The text is copied under the lock because a load on another thread may be rewriting it. It
    // is empty before the first attempt and after a successful one.
    std::lock_guard lock(l.mutex);
    return l.failure;
}

std::string offscreenRendererLibrary() {
    Loader& l = loader();
    std::lock_guard lock(l.mutex);
    return l.library;
}

bool setOffscreenRendererLibrary(std::string library) {
    Loader& l = loader();
    std::lock_guard lock(l.mutex);
    // Once loaded, the slots hold addresses in the current library, so a new name could have no
    // effect and is refused. After a failed load it is accepted, and the next offscreenRenderer
    // call uses it.
    if (l.renderer.load(std::memory_order_relaxed))
        return false;
    l.library = std::move(library);
    return true;
}

}  // namespace platform::ui

extern "C" {

// The slot is read once, so the test and the call use the same pointer. The arguments bring their
// own parentheses: for glEnable the call becomes entry (cap). For a void function both branches
// are void, so one return statement serves either kind.
#define QOR_GL_FORWARD(result, name, parameters, arguments)                              \
    GLAPI result GLAPIENTRY name parameters {                                            \
        const auto entry = platform::ui::forwarded.name.load(std::memory_order_acquire); \
        return entry ? entry arguments : platform::ui::nothing<result>();                \
    }
// An entry point added to the list is also looked up by loadLibrary, so a library that lacks it is
// then refused.
QOR_FORWARDED_GL_ENTRY_POINTS(QOR_GL_FORWARD)
#undef QOR_GL_FORWARD

}  // extern "C"
