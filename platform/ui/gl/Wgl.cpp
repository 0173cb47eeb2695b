/*
 * Emulates the WGL calls on top of OSMesa. A device context first gets a pixel format number, a
 * rendering context is then created for that number, and making the pair current gives the
 * renderer a scratch buffer of the surface's size to draw into. land() copies that buffer into the
 * surface; switching, swapping, deleting the current context and the surface flush hook go through
 * it. The context table, faults, counters and extension text are shared by all threads under one
 * mutex, while the bound pair and its scratch buffer belong to each thread.
 */
#include "platform/ui/gl/Wgl.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gl/OffscreenRenderer.h"

namespace platform::ui {
namespace {

// Where a window keeps the format set on it.
constexpr std::u16string_view kPixelFormatProperty = u"qor.pixel-format";
constexpr const char* kAdvertised = "WGL_ARB_extensions_string WGL_EXT_extensions_string";

// Sixteen-bit formats are laid out 5-6-5, with red at bit 11, green at bit 5 and blue at bit 0;
// other depths use 8 bits a channel at 16, 8 and 0. The blue shift keeps its default of zero.
PixelFormatDescriptor format(uint32_t drawTo, uint8_t colour, uint8_t alpha, uint8_t depth, uint8_t stencil) {
    PixelFormatDescriptor d;
    d.flags = drawTo | PFD_SUPPORT_OPENGL | (drawTo == PFD_DRAW_TO_BITMAP ? PFD_SUPPORT_GDI : 0);
    d.colorBits = colour;
    const uint8_t channel = colour == 16 ? 5 : 8;
    d.redBits = channel;
    d.greenBits = colour == 16 ? 6 : 8;
    d.blueBits = channel;
    d.redShift = colour == 16 ? 11 : 16;
    d.greenShift = colour == 16 ? 5 : 8;
    d.alphaBits = alpha;
    d.alphaShift = alpha ? 24 : 0;
    d.depthBits = depth;
    d.stencilBits = stencil;
    return d;
}

// A format's number is its position here plus one, and that number is what windows, device
// contexts and rendering contexts remember. Reordering the rows changes what each number means.
const std::vector<PixelFormatDescriptor>& formats() {
    static const std::vector<PixelFormatDescriptor> table = {
        format(PFD_DRAW_TO_WINDOW, 32, 8, 24, 8), format(PFD_DRAW_TO_WINDOW, 16, 0, 16, 0),
        format(PFD_DRAW_TO_BITMAP, 24, 0, 24, 0), format(PFD_DRAW_TO_BITMAP, 24, 0, 16, 0),
        format(PFD_DRAW_TO_BITMAP, 32, 8, 24, 8),
    };
    return table;
}

// Accepts 1 to 5 with the present table; 0, which stands for "no format set", gives null like any
// other bad number. The pointer stays valid because the table is static and constant.
const PixelFormatDescriptor* describe(int number) {
    const auto& table = formats();
    return number >= 1 && number <= static_cast<int>(table.size()) ? &table[number - 1] : nullptr;
}

struct Context {
    OSMesaContext mesa = nullptr;
    int format = 0;
    // The default id means the context is current on no thread.
    std::thread::id currentOn;
};

struct Binding {
    DeviceContextHandle dc = nullptr;
    GLContextHandle rc = nullptr;
    // The renderer draws straight into this memory, so it must not be resized or freed while the
    // pair is bound.
    std::vector<uint8_t> scratch;  // BGRA, bottom-up
    int32_t width = 0;
    int32_t height = 0;
};

struct State {
    std::mutex mutex;
    // Handles are counter values used as map keys, not addresses. They are not reused after a
    // deletion, so a stale handle is simply not found, and null is never a key.
    uintptr_t next = 0x1000;
    std::map<uintptr_t, Context> contexts;
    WglFaults faults;
    std::string advertised = kAdvertised;
    std::vector<std::pair<std::string, WglProc>> entries;
    PixelFormatDescriptor lastRequest;
    WglCalls calls;
};

State& state() {
    static State* instance = new State;  // contexts may be deleted by late destructors
    return *instance;
}

thread_local Binding current;

// The text is copied into a string of the calling thread, so the returned pointer outlives the
// lock and a later setWglExtensions. It holds until the same thread asks again.
const char* extensionsARB(DeviceContextHandle) {
    static thread_local std::string text;
    State& s = state();
    std::lock_guard lock(s.mutex);
    text = s.advertised;
    return text.c_str();
}

const char* extensionsEXT() { return extensionsARB(nullptr); }

bool isWindowContext(DeviceContextHandle dc) { return windowFromDC(dc) != nullptr; }

// Copies the rendered pixels of the calling thread's pair into its surface.
void land() {
    if (!current.rc)
        return;
    // Drawing must be complete before the scratch buffer is read.
    glFinish();
    Surface surface;
    if (!getSurface(current.dc, surface) || (surface.bitsPerPixel != 24 && surface.bitsPerPixel != 32))
        return;
    const int bytes = surface.bitsPerPixel / 8;
    // The surface may have another size than when the pair was bound, so only the common area is
    // copied. Source rows still advance by the bound width.
    const int32_t width = std::min(surface.width, current.width);
    const int32_t height = std::min(surface.height, current.height);
    for (int32_t row = 0; row < height; ++row) {
        // Scratch row 0 is the bottom row.
        const uint8_t* from = current.scratch.data() + static_cast<size_t>(row) * current.width * 4;
        // In a top-down surface 64 rows high, scratch row 0 goes to row 63; in a bottom-up one it
        // goes to row 0.
        const int32_t target = surface.bottomUp ? row : surface.height - 1 - row;
        uint8_t* to = surface.bits + static_cast<ptrdiff_t>(target) * surface.stride;
        for (int32_t x = 0; x < width; ++x, from += 4, to += bytes) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            // The fourth byte of a 32-bit pixel is cleared; the rendered alpha is not carried
            // over.
            if (bytes == 4)
                to[3] = 0;
        }
    }
}

// Drops the pair without copying its pixels, so callers that want them call land() first. It takes
// the state mutex, which is not recursive, so it must not be called with that lock held.
void unbind() {
    if (current.rc) {
        State& s = state();
        std::lock_guard lock(s.mutex);
        if (auto found = s.contexts.find(reinterpret_cast<uintptr_t>(current.rc)); found != s.contexts.end())
            found->second.currentOn = {};
    }
    // The renderer lets go of the buffer before the assignment below frees it.
    if (const OffscreenRenderer* renderer = loadedOffscreenRenderer())
        renderer->makeCurrent(nullptr, nullptr, 0, 0, 0);
    current = Binding{};
}

// A null device context flushes whatever pair this thread has bound; any other flushes only if it
// is the bound one.
void flushHook(DeviceContextHandle dc) {
    if (current.rc && (!dc || dc == current.dc))
        land();
}

// The drawing code reads surfaces only after pending pixels have landed.
[[maybe_unused]] const bool hookInstalled = [] {
    setSurfaceFlushHook(&flushHook);
    return true;
}();

}  // namespace

int choosePixelFormat(DeviceContextHandle dc, const PixelFormatDescriptor& request) {
    State& s = state();
    {
        std::lock_guard lock(s.mutex);
        // Recorded before the fault is looked at, so a request made under a fault can still be
        // read back.
        s.lastRequest = request;
        if (s.faults.choosePixelFormat)
            return 0;
    }
    if (!isDeviceContext(dc))
        return 0;
    const bool window = isWindowContext(dc);
    const int bitmapDepth = window ? 0 : getDeviceCaps(dc, BITSPIXEL);
    // Other flags, such as PFD_DOUBLEBUFFER, take no part in the choice.
    const uint32_t asked = request.flags & (PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL);
    int best = 0;
    long bestScore = 0;
    const auto& table = formats();
    for (size_t i = 0; i < table.size(); ++i) {
        const PixelFormatDescriptor& d = table[i];
        if ((d.flags & asked) != asked || d.pixelType != request.pixelType)
            continue;
        if (window != ((d.flags & PFD_DRAW_TO_WINDOW) != 0))
            continue;
        // The lowest score wins. Asking for 24 colour and 24 depth bits on a 24-bit bitmap scores
        // format 3 at 0, format 4 at 8 and format 5 at 48 plus the 1000 below.
        long score = 4L * std::abs(d.colorBits - request.colorBits) +
                     std::abs(d.depthBits - request.depthBits) + std::abs(d.alphaBits - request.alphaBits) +
                     std::abs(d.stencilBits - request.stencilBits);
        // The other terms can separate two bitmap formats by at most 56 (32 for colour, 8 each for
        // depth, alpha and stencil), so 1000 lets a matching bitmap depth outweigh them all.
        if (!window && d.colorBits != bitmapDepth)
            score += 1000;
        // The strict comparison leaves a tie with the lower number.
        if (!best || score < bestScore) {
            best = static_cast<int>(i) + 1;
            bestScore = score;
        }
    }
    return best;
}

bool setPixelFormat(DeviceContextHandle dc, int number, const PixelFormatDescriptor*) {
    State& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (s.faults.setPixelFormat)
            return false;
    }
    const PixelFormatDescriptor* d = describe(number);
    if (!d || !isDeviceContext(dc))
        return false;
    if (WindowHandle window = windowFromDC(dc)) {
        if (!(d->flags & PFD_DRAW_TO_WINDOW))
            return false;
        // The number itself is stored in the property's pointer value. Numbers start at 1, so zero
        // can mean that none is set.
        const auto existing = reinterpret_cast<intptr_t>(getProp(window, kPixelFormatProperty));
        if (existing)
            return existing == number;
        return setProp(window, kPixelFormatProperty, reinterpret_cast<void*>(static_cast<intptr_t>(number)));
    }
    if (!(d->flags & PFD_DRAW_TO_BITMAP) || getDeviceCaps(dc, BITSPIXEL) != d->colorBits)
        return false;
    if (int existing = getContextPixelFormat(dc))
        return existing == number;
    setContextPixelFormat(dc, number);
    return true;
}

int getPixelFormat(DeviceContextHandle dc) {
    if (WindowHandle window = windowFromDC(dc))
        return static_cast<int>(reinterpret_cast<intptr_t>(getProp(window, kPixelFormatProperty)));
    return getContextPixelFormat(dc);
}

int describePixelFormat(DeviceContextHandle, int number, uint32_t size, PixelFormatDescriptor* out) {
    const PixelFormatDescriptor* d = describe(number);
    if (!d)
        return 0;
    if (out && size >= sizeof(PixelFormatDescriptor))
        *out = *d;
    return static_cast<int>(formats().size());
}

GLContextHandle wglCreateContext(DeviceContextHandle dc) {
    State& s = state();
    {
        std::lock_guard lock(s.mutex);
        // Counted before any check, so failed attempts count too.
        ++s.calls.createContext;
        if (s.faults.createContext)
            return nullptr;
    }
    const int number = getPixelFormat(dc);
    const PixelFormatDescriptor* d = describe(number);
    if (!d)
        return nullptr;
    // The state lock is not held here, so other threads are not kept waiting on it while the
    // library loads.
    const OffscreenRenderer* renderer = offscreenRenderer();
    if (!renderer) {
        setLastError(kErrorModNotFound);
        return nullptr;
    }
    // Name and value pairs, ended by a single zero. OSMESA_BGRA gives the byte order land() copies
    // without swapping channels.
    const int attributes[] = {OSMESA_FORMAT,
                              OSMESA_BGRA,
                              OSMESA_DEPTH_BITS,
                              d->depthBits,
                              OSMESA_STENCIL_BITS,
                              d->stencilBits,
                              OSMESA_ACCUM_BITS,
                              0,
                              OSMESA_PROFILE,
                              OSMESA_COMPAT_PROFILE,
                              0};
    OSMesaContext mesa = renderer->createContextAttribs(attributes, nullptr);
    if (!mesa)
        return nullptr;
    std::lock_guard lock(s.mutex);
    auto handle = s.next++;
    s.contexts.emplace(handle, Context{mesa, number, {}});
    return reinterpret_cast<GLContextHandle>(handle);
}

bool wglDeleteContext(GLContextHandle rc) {
    State& s = state();
    OSMesaContext mesa = nullptr;
    {
        std::lock_guard lock(s.mutex);
        auto found = s.contexts.find(reinterpret_cast<uintptr_t>(rc));
        if (found == s.contexts.end())
            return false;
        if (found->second.currentOn != std::thread::id{} &&
            found->second.currentOn != std::this_thread::get_id())
            return false;
        mesa = found->second.mesa;
    }
    // The lock above is released by now because unbind() takes it again. Landing comes first,
    // since unbinding discards the scratch buffer.
    if (current.rc == rc) {
        land();
        unbind();
    }
    std::lock_guard lock(s.mutex);
    s.contexts.erase(reinterpret_cast<uintptr_t>(rc));
    // A context exists only once the renderer is loaded.
    loadedOffscreenRenderer()->destroyContext(mesa);
    return true;
}

bool wglMakeCurrent(DeviceContextHandle dc, GLContextHandle rc) {
    State& s = state();
    {
        std::lock_guard lock(s.mutex);
        ++s.calls.makeCurrent;
    }
    // Unbinding comes before the fault check, so it works even with the makeCurrent fault set.
    if (!dc && !rc) {
        land();
        unbind();
        return true;
    }
    OSMesaContext mesa = nullptr;
    {
        std::lock_guard lock(s.mutex);
        if (s.faults.makeCurrent)
            return false;
        auto found = s.contexts.find(reinterpret_cast<uintptr_t>(rc));
        if (found == s.contexts.end())
            return false;
        const std::thread::id on = found->second.currentOn;
        if (on != std::thread::id{} && on != std::this_thread::get_id())
            return false;
        // Compares format numbers, not descriptors; a device context without a format answers 0
        // and matches no context.
        if (getPixelFormat(dc) != found->second.format)
            return false;
        mesa = found->second.mesa;
    }
    Surface surface;
    if (!getSurface(dc, surface) || surface.width <= 0 || surface.height <= 0)
        return false;
    // Every check above comes before this point, so a call they refuse leaves the previous pair
    // bound. Once past it the previous pair is gone, even if the renderer then refuses.
    land();
    unbind();
    // Four bytes a pixel whatever the surface's depth: 256 by 256 takes 262144 bytes. The
    // surface's present pixels are not loaded into it.
    current.scratch.assign(static_cast<size_t>(surface.width) * surface.height * 4, 0);
    const OffscreenRenderer* renderer = loadedOffscreenRenderer();
    if (!renderer->makeCurrent(mesa, current.scratch.data(), GL_UNSIGNED_BYTE, surface.width,
                               surface.height)) {
        current = Binding{};
        return false;
    }
    // Puts row 0 at the bottom, which land() relies on. The setting applies to the current
    // context, so it follows makeCurrent.
    renderer->pixelStore(OSMESA_Y_UP, 1);
    current.dc = dc;
    current.rc = rc;
    current.width = surface.width;
    current.height = surface.height;
    std::lock_guard lock(s.mutex);
    s.contexts[reinterpret_cast<uintptr_t>(rc)].currentOn = std::this_thread::get_id();
    return true;
}

DeviceContextHandle wglGetCurrentDC() { return current.dc; }

GLContextHandle wglGetCurrentContext() { return current.rc; }

WglProc wglGetProcAddress(const char* name) {
    if (!current.rc || !name)
        return nullptr;
    // These two names are answered before the configured entries, so setWglExtensions cannot
    // replace them.
    if (std::strcmp(name, "wglGetExtensionsStringARB") == 0)
        return reinterpret_cast<WglProc>(&extensionsARB);
    if (std::strcmp(name, "wglGetExtensionsStringEXT") == 0)
        return reinterpret_cast<WglProc>(&extensionsEXT);
    if (std::strncmp(name, "wgl", 3) == 0) {
        State& s = state();
        std::lock_guard lock(s.mutex);
        for (const auto& [entry, proc] : s.entries)
            if (entry == name)
                return proc;
        return nullptr;
    }
    // A current context implies a loaded renderer, so the pointer is not checked.
    return reinterpret_cast<WglProc>(loadedOffscreenRenderer()->getProcAddress(name));
}

bool swapBuffers(DeviceContextHandle dc) {
    if (!isDeviceContext(dc) || !getPixelFormat(dc))
        return false;
    // There is no second buffer to exchange. For a device context that is not bound on this thread
    // there is nothing to copy, and the call still succeeds.
    if (current.rc && current.dc == dc)
        land();
    return true;
}

void setWglFaults(const WglFaults& faults) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.faults = faults;
}

void setWglExtensions(std::string advertised, std::vector<std::pair<std::string, WglProc>> entries) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.advertised = std::move(advertised);
    s.entries = std::move(entries);
}

void resetWglExtensions() { setWglExtensions(kAdvertised, {}); }

PixelFormatDescriptor lastPixelFormatRequest() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.lastRequest;
}

WglCalls wglCalls() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.calls;
}

void resetWglCalls() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.calls = {};
}

}  // namespace platform::ui
