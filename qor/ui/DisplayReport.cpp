/*
 * Builds the graphics section of the system report as text, one fact a line, from what
 * systemFacts() gives. The session and desktop come first, then a block for each display device,
 * the monitor rectangles and the OpenGL details. Facts that may be absent come as optionals, and
 * an absent one drops its lines while the rest of the section is still written.
 */
#include "base/Format.h"
#include "qor/ui/SystemFacts.h"
#include "qor/ui/SystemReport.h"

namespace report {
namespace {

std::u16string line(const std::u16string& text) { return text + kLineEnd; }

const char16_t* yesNo(bool value) { return value ? u"yes" : u"no"; }

// Copies each char to one char16_t without decoding, so a UTF-8 sequence would come out as several
// wrong characters.
std::u16string wide(const std::string& text) {
    return std::u16string(text.begin(), text.end());  // the renderer's texts are ASCII
}

void appendOpenGL(const OpenGLInformation& gl, bool withRegion, std::u16string& out) {
    out += line(u"Renderer: " + wide(gl.renderer));
    out += line(u"Vendor: " + wide(gl.vendor));
    out += line(u"Version: " + wide(gl.version));
    // The far corner is summed in 64 bits so that it cannot wrap: x 1920 and width 1920 print
    // 3840.
    if (withRegion)
        out += line(format(u"Region: ((%1, %2) -> (%3, %4))", gl.x, gl.y, int64_t{gl.x} + gl.width,
                           int64_t{gl.y} + gl.height));
    out += line(u"Extensions: " + wide(gl.extensions));
    out += line(u"Device specific extensions: " + wide(gl.deviceSpecificExtensions));
    out += line(u"Renderer specific extensions: " + wide(gl.rendererSpecificExtensions));
}

}  // namespace

std::u16string getDisplayInformation() {
    const SystemFacts& f = systemFacts();
    std::u16string out;
    out += line(format(u"Remote desktop: %1", yesNo(f.remoteSession())));
    if (const auto session = f.sessionId())
        out += line(format(u"Session id: %1", *session));
    const platform::ui::Rect desktop = f.desktop();
    out += line(format(u"Desktop: left:%1 top:%2 width:%3 height:%4", desktop.left, desktop.top,
                       static_cast<uint32_t>(desktop.width()), static_cast<uint32_t>(desktop.height())));
    out += line(format(u"Interactive: %1", yesNo(f.interactive())));
    out += line(u"Window station: " + f.windowStation());
    out += line(u"Desktop name: " + f.desktopName());
    if (const auto devices = f.displayDevices()) {
        for (size_t i = 0; i < devices->size(); ++i) {
            const DisplayDeviceFacts& d = (*devices)[i];
            out += kLineEnd;
            out += line(format(u"Display device: %1", static_cast<uint32_t>(i)));
            out += line(format(u"Display device name: %1 (%2)", d.name, d.description));
            out += line(format(u"Display device id: %1", d.id));
            // Each of these tests picks one bit, and a non-zero result counts as yes. With
            // stateFlags 5, which is 4 + 1, attached and primary print yes and the other three
            // print no.
            out += line(format(u"Display device attached: %1", yesNo(d.stateFlags & 1)));
            out += line(format(u"Display device primary: %1", yesNo(d.stateFlags & 4)));
            out += line(format(u"Display device removable: %1", yesNo(d.stateFlags & 32)));
            out += line(format(u"Display device VGA compatible: %1", yesNo(d.stateFlags & 16)));
            out += line(format(u"Display device pseudo: %1", yesNo(d.stateFlags & 8)));
            // A device without a mode keeps its name and state lines and just lacks these four.
            if (d.mode) {
                out += line(format(u"Display device bits per pixel: %1", d.mode->bitsPerPixel));
                out += line(format(u"Display device frequency: %1Hz", d.mode->frequency));
                out += line(format(u"Display device width: %1", d.mode->width));
                out += line(format(u"Display device height: %1", d.mode->height));
            }
        }
    }
    out += kLineEnd;
    // Fetched once and used twice: the rectangles printed here are the same ones probed below.
    const auto monitors = f.monitors();
    if (monitors)
        for (const platform::ui::Rect& m : *monitors)
            out += line(format(u"Monitor: (%1, %2) -> (%3, %4)", m.left, m.top, m.right, m.bottom));
    out += kLineEnd;
    // The probe without an area is made only when the monitor list itself is absent. A list whose
    // probes all fail adds no renderer lines.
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
