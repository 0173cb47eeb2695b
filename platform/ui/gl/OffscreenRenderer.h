#pragma once
// Mesa's off-screen renderer, loaded through the module loader the first time a
// context is made rather than with the program: it brings in a compiler library
// whose load alone makes some fifty megabytes resident, which a process that
// never draws should not pay.
//
// This library exports the gl* entry points the add-in calls (the list in
// OffscreenRenderer.cpp; a new one is added there). Once the renderer is loaded
// they forward to its own; before that no context can be current, and they do
// nothing and answer zero.

#include <GL/osmesa.h>

#include <string>

namespace platform::ui {

// The renderer's own entry points that the context binding calls.
struct OffscreenRenderer {
    decltype(&::OSMesaCreateContextAttribs) createContextAttribs = nullptr;
    decltype(&::OSMesaDestroyContext) destroyContext = nullptr;
    decltype(&::OSMesaMakeCurrent) makeCurrent = nullptr;
    decltype(&::OSMesaPixelStore) pixelStore = nullptr;
    decltype(&::OSMesaGetProcAddress) getProcAddress = nullptr;
};

// Loads `library` (a file name the loader searches for, or a path) and finds
// the renderer's entry points and every forwarded gl* one in it; false with the
// reason in `failure` when it cannot be loaded or lacks one (it is then given
// back). Loading does not make it the renderer the gl* entry points use.
bool loadOffscreenRendererLibrary(const std::string& library, OffscreenRenderer& renderer,
                                  std::string& failure);

// The process's renderer, loaded from offscreenRendererLibrary() on the first
// call; null when it cannot be, with the reason in offscreenRendererFailure().
// A call after a failure tries again.
const OffscreenRenderer* offscreenRenderer();
// The renderer when it is loaded, else null; never loads.
const OffscreenRenderer* loadedOffscreenRenderer();
// Why the last load failed; empty once the renderer is loaded.
std::string offscreenRendererFailure();

// The library the renderer is loaded from: "libOSMesa.so.8" unless a test set
// another, which it may only before the renderer is loaded (false after).
std::string offscreenRendererLibrary();
bool setOffscreenRendererLibrary(std::string library);

}  // namespace platform::ui
