// Off-screen OpenGL pictures: the renderer's own floor (create, bind, clear,
// finish, destroy at 256 x 256) beside the same work through the device-context
// binding, which adds the DIB section, the pixel format and the copy into it,
// and beside a whole tool picture (render and BMP file) of the setup sheets.
#include <GL/gl.h>
#include <GL/osmesa.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "platform/ui/gl/OffscreenRenderer.h"
#include "platform/ui/gl/Wgl.h"
#include "qor/opengl/ToolPicture.h"

namespace {

using namespace platform::ui;

// Side in pixels of the picture in all three benchmarks, so that their times can be compared.
constexpr int kSize = 256;

void RendererFloor(benchmark::State& state) {
    // Four bytes for each BGRA pixel, 256 * 256 * 4 = 262,144 in all. The buffer is allocated
    // before the loop, so its cost stays out of the timing, and it must outlive each binding that
    // draws into it.
    std::vector<uint8_t> buffer(kSize * kSize * 4);
    // Pairs of a name and its value; the closing 0 ends the list and must stay last.
    const int attributes[] = {
        OSMESA_FORMAT, OSMESA_BGRA, OSMESA_DEPTH_BITS, 24, OSMESA_PROFILE, OSMESA_COMPAT_PROFILE, 0};
    const OffscreenRenderer* renderer = offscreenRenderer();
    if (!renderer) {
        state.SkipWithError(offscreenRendererFailure().c_str());
        return;
    }
    for (auto _ : state) {
        OSMesaContext context = renderer->createContextAttribs(attributes, nullptr);
        renderer->makeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, kSize, kSize);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Waits until the clear has been carried out, so the pass times finished drawing and not
        // just queued commands.
        glFinish();
        // Unbinds first, so that the context is no longer current when it is destroyed.
        renderer->makeCurrent(nullptr, nullptr, 0, 0, 0);
        renderer->destroyContext(context);
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(RendererFloor)->Unit(benchmark::kMillisecond);

void BitmapContext(benchmark::State& state) {
    for (auto _ : state) {
        DeviceContextHandle dc = createCompatibleDC(nullptr);
        BitmapInfoHeader header;
        header.width = kSize;
        header.height = kSize;
        // A row takes 256 * 3 = 768 bytes, already a multiple of four, so a DIB of this width
        // needs no padding.
        header.bitCount = 24;
        void* bits = nullptr;
        GdiObjectHandle bitmap = createDIBSection(dc, header, DIB_RGB_COLORS, &bits);
        // The bitmap has to be in the device context before the pixel format is chosen and the GL
        // context made, because it is the surface drawn to. The earlier object is kept to be put
        // back at the end.
        GdiObjectHandle previous = selectObject(dc, bitmap);
        PixelFormatDescriptor request;
        request.flags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL;
        request.colorBits = 24;
        request.depthBits = 24;
        // A rendering context takes its format from the device context, so this comes before
        // wglCreateContext.
        setPixelFormat(dc, choosePixelFormat(dc, request), &request);
        GLContextHandle rc = wglCreateContext(dc);
        wglMakeCurrent(dc, rc);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(rc);
        benchmark::DoNotOptimize(bits);
        // Teardown runs in reverse: the GL context is gone by now, and the bitmap is taken out of
        // the device context before it is deleted.
        selectObject(dc, previous);
        deleteObject(bitmap);
        deleteDC(dc);
    }
}
BENCHMARK(BitmapContext)->Unit(benchmark::kMillisecond);

void ToolPictureAndFile(benchmark::State& state) {
    NCTool tool;
    tool.type = TOOL_BULL_NOSE_END_MILL;
    // With a corner radius of 2, a diameter of 10 leaves a flat of 10 - 2 * 2 = 6 at the tip. The
    // flute, shoulder and body lengths rise from 20 to 30 to 60.
    tool.diameter = 10;
    tool.cornerRadius = 2;
    tool.fluteLength = 20;
    tool.shoulderLength = 30;
    tool.shaftDiameter = 10;
    tool.bodyLength = 60;
    tool.holderSections = {{0, 30}, {20, 30}, {10, 40}};
    const std::u16string path = u"bench-tool-picture.bmp";
    for (auto _ : state) {
        // A new bitmap in each pass keeps its set-up in the measured time; the file name stays the
        // same, so one file is left to remove after the loop.
        OffscreenBitmap picture;
        ToolPicture(tool).render(picture, {kSize, kSize});
        picture.saveBMP(path);
    }
    std::remove("bench-tool-picture.bmp");
}
BENCHMARK(ToolPictureAndFile)->Unit(benchmark::kMillisecond);

}  // namespace
