/*
 * Builds the display section of the system report as lines of text: session and desktop, display
 * devices, monitor rectangles and OpenGL properties. Its data comes from systemFacts(), and
 * optional facts that are absent leave out their lines instead of showing a substitute. The
 * monitor list also steers the OpenGL part, which probes once per monitor, or a single time
 * without a region when there is no list.
 */
#include "base/CodePage.h"
#include "base/Format.h"
#include "qor/ui/reports/SystemFacts.h"
#include "qor/ui/reports/SystemReport.h"

namespace report {
namespace {

void appendOpenGL(const OpenGLInformation& gl, bool withRegion, std::u16string& out) {
    out += reportLine(u"Renderer: " + toWideASCII(gl.renderer));
    out += reportLine(u"Vendor: " + toWideASCII(gl.vendor));
    out += reportLine(u"Version: " + toWideASCII(gl.version));
    // The far corner is derived from position and size, widened to 64 bits before the addition so
    // that a 32-bit sum cannot wrap: x 1920 and width 2560 give 4480.
    if (withRegion)
        out += reportLine(format(u"Region: ((%1, %2) -> (%3, %4))", gl.x, gl.y, int64_t{gl.x} + gl.width,
                                 int64_t{gl.y} + gl.height));
    out += reportLine(u"Extensions: " + toWideASCII(gl.extensions));
    out += reportLine(u"Device specific extensions: " + toWideASCII(gl.deviceSpecificExtensions));
    out += reportLine(u"Renderer specific extensions: " + toWideASCII(gl.rendererSpecificExtensions));
}

}  // namespace

std::u16string getDisplayInformation() {
    const SystemFacts& f = systemFacts();
    std::u16string out;
    out += reportLine(format(u"Remote desktop: %1", yesNo(f.remoteSession())));
    if (const auto session = f.sessionId())
        out += reportLine(format(u"Session id: %1", *session));
    const platform::ui::Rect desktop = f.desktop();
    out +=
        reportLine(format(u"Desktop: left:%1 top:%2 width:%3 height:%4", desktop.left, desktop.top,
                          static_cast<uint32_t>(desktop.width()), static_cast<uint32_t>(desktop.height())));
    out += reportLine(format(u"Interactive: %1", yesNo(f.interactive())));
    out += reportLine(u"Window station: " + f.windowStation());
    out += reportLine(u"Desktop name: " + f.desktopName());
    if (const auto devices = f.displayDevices()) {
        for (size_t i = 0; i < devices->size(); ++i) {
            const DisplayDeviceFacts& d = (*devices)[i];
            out += kLineEnd;
            out += reportLine(format(u"Display device: %1", static_cast<uint32_t>(i)));
            out += reportLine(format(u"Display device name: %1 (%2)", d.name, d.description));
            out += reportLine(format(u"Display device id: %1", d.id));
            // Each state is one bit of stateFlags, tested on its own. A value of 5, which is 4 +
            // 1, reads as attached and primary and as "no" for the other three.
            out += reportLine(format(u"Display device attached: %1", yesNo(d.stateFlags & 1)));
            out += reportLine(format(u"Display device primary: %1", yesNo(d.stateFlags & 4)));
            out += reportLine(format(u"Display device removable: %1", yesNo(d.stateFlags & 32)));
            out += reportLine(format(u"Display device VGA compatible: %1", yesNo(d.stateFlags & 16)));
            out += reportLine(format(u"Display device pseudo: %1", yesNo(d.stateFlags & 8)));
            // A device without a mode ends its block here, so a reader can tell an absent mode
            // from one whose values are zero.
            if (d.mode) {
                out += reportLine(format(u"Display device bits per pixel: %1", d.mode->bitsPerPixel));
                out += reportLine(format(u"Display device frequency: %1Hz", d.mode->frequency));
                out += reportLine(format(u"Display device width: %1", d.mode->width));
                out += reportLine(format(u"Display device height: %1", d.mode->height));
            }
        }
    }
    out += kLineEnd;
    // Fetched once and used twice, so the rectangles printed here and the regions probed below
    // come from the same list.
    const auto monitors = f.monitors();
    if (monitors)
        for (const platform::ui::Rect& m : *monitors)
            out += reportLine(format(u"Monitor: (%1, %2) -> (%3, %4)", m.left, m.top, m.right, m.bottom));
    out += kLineEnd;
    // A list that is present but empty still takes this branch, and no probe is made. Only an
    // absent list leads to the probe without a region.
    if (monitors) {
        // One probe over each monitor's area.
        for (const platform::ui::Rect& m : *monitors)
            if (const auto gl = f.probeOpenGL(&m))
                appendOpenGL(*gl, true, out);
        out += kLineEnd;
    } else if (const auto gl = f.probeOpenGL(nullptr)) {
        appendOpenGL(*gl, false, out);
    }
    return out;
}

}  // namespace report
