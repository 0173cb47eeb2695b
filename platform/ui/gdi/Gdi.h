#pragma once
// Drawing into device contexts (DeviceContext.h): pens, brushes, fonts of a
// fixed metric and regions, selected with selectObject like bitmaps; lines,
// rectangles, ellipses, text, fills, transparent blits and gradient fills on
// the pixels of a context's 24- or 32-bit surface (others are left alone);
// and pictures of windows (WM_PRINT) with their PNG files.
//
// Colours are 0x00BBGGRR. Text is measured and drawn with the font's own
// metrics (FontFaces.h): the face's hinted advances and kerning, its ascent
// and descent at the size the font asks for; the default 13-pixel font
// averages 6 pixels a character (7 bold) over the Latin letters, as the
// usual dialog font does. Without FreeType every character is a box of
// that average width.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/core/Types.h"
#include "platform/ui/gdi/DeviceContext.h"

namespace platform::ui {

using GdiObject = GdiObjectHandle;

inline constexpr uint32_t rgb(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}
inline constexpr uint8_t redOf(uint32_t c) { return static_cast<uint8_t>(c & 0xFF); }
inline constexpr uint8_t greenOf(uint32_t c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
inline constexpr uint8_t blueOf(uint32_t c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }

// Stock objects.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEFAULT_GUI_FONT = 17;
// Pens.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_NULL = 5;
// Background modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
// Raster operations of bitBlt.
inline constexpr uint32_t PATCOPY = 0x00F00021;
inline constexpr uint32_t BLACKNESS = 0x00000042;
inline constexpr uint32_t WHITENESS = 0x00FF0062;
// drawText formats.
inline constexpr uint32_t DT_TOP = 0x0000;
inline constexpr uint32_t DT_LEFT = 0x0000;
inline constexpr uint32_t DT_CENTER = 0x0001;
inline constexpr uint32_t DT_RIGHT = 0x0002;
inline constexpr uint32_t DT_VCENTER = 0x0004;
inline constexpr uint32_t DT_BOTTOM = 0x0008;
inline constexpr uint32_t DT_WORDBREAK = 0x0010;
inline constexpr uint32_t DT_SINGLELINE = 0x0020;
inline constexpr uint32_t DT_EXPANDTABS = 0x0040;
// Tab stops every (format >> 8) & 0xFF characters; that byte then holds no flags.
inline constexpr uint32_t DT_TABSTOP = 0x0080;
inline constexpr uint32_t DT_NOCLIP = 0x0100;
inline constexpr uint32_t DT_CALCRECT = 0x0400;
inline constexpr uint32_t DT_NOPREFIX = 0x0800;
inline constexpr uint32_t DT_PATH_ELLIPSIS = 0x4000;
inline constexpr uint32_t DT_END_ELLIPSIS = 0x8000;
inline constexpr uint32_t DT_WORD_ELLIPSIS = 0x00040000;
inline constexpr uint32_t DT_HIDEPREFIX = 0x00100000;
// Regions.
inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;
inline constexpr int REGION_ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;
// Gradients.
inline constexpr uint32_t GRADIENT_FILL_RECT_H = 0;
inline constexpr uint32_t GRADIENT_FILL_RECT_V = 1;
// Font weights.
inline constexpr int32_t FW_NORMAL = 400;
inline constexpr int32_t FW_BOLD = 700;
// WM_PRINT: what to draw.
inline constexpr uint32_t WM_PRINTCLIENT = 0x0318;
inline constexpr LParam PRF_CHECKVISIBLE = 0x01;
inline constexpr LParam PRF_NONCLIENT = 0x02;
inline constexpr LParam PRF_CLIENT = 0x04;
inline constexpr LParam PRF_ERASEBKGND = 0x08;
inline constexpr LParam PRF_CHILDREN = 0x10;

struct Size {
    int32_t cx = 0;
    int32_t cy = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct LogFont {
    int32_t height = 0;
    int32_t width = 0;
    int32_t weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::u16string faceName;
};

struct TextMetrics {
    int32_t height = 0;
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t internalLeading = 0;
    int32_t externalLeading = 0;
    int32_t averageCharWidth = 0;
    int32_t maxCharWidth = 0;
    int32_t weight = FW_NORMAL;
};

struct TriVertex {
    int32_t x = 0;
    int32_t y = 0;
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;
    uint16_t alpha = 0;
};

// A 32-bit DIB section with rows from the top.
GdiObject createCompatibleBitmap(DeviceContextHandle dc, int32_t width, int32_t height);
GdiObject createPen(int style, int32_t width, uint32_t color);
GdiObject createSolidBrush(uint32_t color);
GdiObject createFontIndirect(const LogFont& font);
// The font selected into the context; null for an invalid context.
GdiObject getCurrentFont(DeviceContextHandle dc);
// The description a font was made from; false for anything but a font.
bool getFontDescription(GdiObject font, LogFont& description);
GdiObject createRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
// Stock pens, brushes and fonts (selectObject and deleteObject of
// DeviceContext.h take these objects too; a region is not selected).
GdiObject getStockObject(int index);

uint32_t setTextColor(DeviceContextHandle dc, uint32_t color);
uint32_t getTextColor(DeviceContextHandle dc);
uint32_t setBkColor(DeviceContextHandle dc, uint32_t color);
uint32_t getBkColor(DeviceContextHandle dc);
int setBkMode(DeviceContextHandle dc, int mode);
// The origin of the context's coordinates in the bitmap; answers the previous one.
Point setViewportOrg(DeviceContextHandle dc, Point origin);
Point getViewportOrg(DeviceContextHandle dc);
// Drawing is kept inside this rectangle (in the context's coordinates); an empty one lifts the limit.
bool setClipRect(DeviceContextHandle dc, const Rect& clip);
// Narrows the limit to the rectangle as well.
bool intersectClipRect(DeviceContextHandle dc, const Rect& rect);
// The bounds drawing is kept inside, in the context's coordinates: the limit
// within the surface, else the whole surface. False for an invalid context.
bool getClipBox(DeviceContextHandle dc, Rect& box);
// Keeps the origin, limit, colours, background mode and selected pen, brush
// and font; restoring level n (or -1, the last) drops the later ones.
int saveDC(DeviceContextHandle dc);
bool restoreDC(DeviceContextHandle dc, int level);

bool fillRect(DeviceContextHandle dc, const Rect& rect, GdiObject brush);
bool fillSolidRect(DeviceContextHandle dc, const Rect& rect, uint32_t color);
// Outlined with the pen, filled with the brush; right and bottom are outside.
bool rectangle(DeviceContextHandle dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
bool ellipse(DeviceContextHandle dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
bool moveTo(DeviceContextHandle dc, int32_t x, int32_t y);
// Up to the point, not including it.
bool lineTo(DeviceContextHandle dc, int32_t x, int32_t y);
uint32_t setPixel(DeviceContextHandle dc, int32_t x, int32_t y, uint32_t color);
// CLR_INVALID (0xFFFFFFFF) outside the bitmap.
uint32_t getPixel(DeviceContextHandle dc, int32_t x, int32_t y);

bool getTextMetrics(DeviceContextHandle dc, TextMetrics& metrics);
bool getTextExtentPoint32(DeviceContextHandle dc, std::u16string_view text, Size& size);
bool textOut(DeviceContextHandle dc, int32_t x, int32_t y, std::u16string_view text);
// Lines break at line feeds (and between words with DT_WORDBREAK, a word
// wider than the line staying whole); "&x" underlines x unless DT_NOPREFIX;
// tabs move to every 8th average character with DT_EXPANDTABS (or as
// DT_TABSTOP says). A line too wide ends in "..." with DT_END_ELLIPSIS (at a
// word's end with DT_WORD_ELLIPSIS) or loses the middle of a path with
// DT_PATH_ELLIPSIS; broken lines beyond the rectangle's height then join the
// last one that fits. Drawn inside the rectangle unless DT_NOCLIP. With
// DT_CALCRECT only the rectangle is set to what the text needs (without
// ellipses). Answers the text's height.
int32_t drawText(DeviceContextHandle dc, std::u16string_view text, Rect& rect, uint32_t format);

// Text at a point; ETO_OPAQUE fills the rectangle with the background
// colour first, ETO_CLIPPED keeps the text inside it.
inline constexpr uint32_t ETO_OPAQUE = 0x0002;
inline constexpr uint32_t ETO_CLIPPED = 0x0004;
bool extTextOut(DeviceContextHandle dc, int32_t x, int32_t y, uint32_t options, const Rect* rect,
                std::u16string_view text);
// Whether a point or any of a rectangle would be drawn (inside the surface and the limit).
bool ptVisible(DeviceContextHandle dc, int32_t x, int32_t y);
bool rectVisible(DeviceContextHandle dc, const Rect& rect);
// A one-pixel frame with the brush; a dotted focus frame.
bool frameRect(DeviceContextHandle dc, const Rect& rect, GdiObject brush);
bool drawFocusRect(DeviceContextHandle dc, const Rect& rect);
// Lines through the points with the pen.
bool polyline(DeviceContextHandle dc, const Point* points, uint32_t count);

// Edges and the system's control faces, drawn in the system colours and
// recorded per context (drawingRecords) so their kinds and states can be read.
inline constexpr uint32_t BDR_RAISEDOUTER = 0x0001;
inline constexpr uint32_t BDR_SUNKENOUTER = 0x0002;
inline constexpr uint32_t BDR_RAISEDINNER = 0x0004;
inline constexpr uint32_t BDR_SUNKENINNER = 0x0008;
inline constexpr uint32_t EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
inline constexpr uint32_t EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
inline constexpr uint32_t EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
inline constexpr uint32_t EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
inline constexpr uint32_t BF_LEFT = 0x0001;
inline constexpr uint32_t BF_TOP = 0x0002;
inline constexpr uint32_t BF_RIGHT = 0x0004;
inline constexpr uint32_t BF_BOTTOM = 0x0008;
inline constexpr uint32_t BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
inline constexpr uint32_t BF_MIDDLE = 0x0800;
inline constexpr uint32_t BF_ADJUST = 0x2000;
inline constexpr uint32_t DFC_CAPTION = 1;
inline constexpr uint32_t DFC_MENU = 2;
inline constexpr uint32_t DFC_SCROLL = 3;
inline constexpr uint32_t DFC_BUTTON = 4;
inline constexpr uint32_t DFCS_BUTTONCHECK = 0x0000;
inline constexpr uint32_t DFCS_BUTTONRADIO = 0x0004;
inline constexpr uint32_t DFCS_BUTTONPUSH = 0x0010;
inline constexpr uint32_t DFCS_SCROLLUP = 0x0000;
inline constexpr uint32_t DFCS_SCROLLDOWN = 0x0001;
inline constexpr uint32_t DFCS_SCROLLLEFT = 0x0002;
inline constexpr uint32_t DFCS_SCROLLRIGHT = 0x0003;
inline constexpr uint32_t DFCS_CAPTIONCLOSE = 0x0000;
inline constexpr uint32_t DFCS_INACTIVE = 0x0100;
inline constexpr uint32_t DFCS_PUSHED = 0x0200;
inline constexpr uint32_t DFCS_CHECKED = 0x0400;
inline constexpr uint32_t DFCS_FLAT = 0x4000;
// With BF_ADJUST the rectangle becomes what lies inside the edge.
bool drawEdge(DeviceContextHandle dc, Rect& rect, uint32_t edge, uint32_t flags);
bool drawFrameControl(DeviceContextHandle dc, const Rect& rect, uint32_t type, uint32_t state);

struct DrawingRecord {
    std::string kind;    // "edge", "frame control"
    Rect rect;           // in the context's coordinates when drawn
    uint32_t type = 0;   // the edge, or the control type
    uint32_t flags = 0;  // the border flags, or the state
};
std::vector<DrawingRecord> drawingRecords(DeviceContextHandle dc);

// Copies (stretching by the nearest pixel) all but the pixels of `transparent`
// (every pixel when it is CLR_INVALID, 0xFFFFFFFF).
bool transparentBlt(DeviceContextHandle target, int32_t x, int32_t y, int32_t width, int32_t height,
                    DeviceContextHandle source, int32_t sourceX, int32_t sourceY, int32_t sourceWidth,
                    int32_t sourceHeight, uint32_t transparent);
// Rectangles between pairs of vertices (by index), shaded along x or y.
bool gradientFill(DeviceContextHandle dc, const TriVertex* vertices, uint32_t vertexCount,
                  const std::pair<uint32_t, uint32_t>* rects, uint32_t rectCount, uint32_t mode);

int combineRgn(GdiObject target, GdiObject first, GdiObject second, int mode);
bool fillRgn(DeviceContextHandle dc, GdiObject region, GdiObject brush);
bool ptInRegion(GdiObject region, int32_t x, int32_t y);
int getRgnBox(GdiObject region, Rect& box);

// The rows of a 24- or 32-bit bitmap in the layout `header` asks (24 or 32
// bits, up or down); with null `bits` only the header is filled in. Answers
// the rows copied.
int32_t getDIBits(GdiObject bitmap, int32_t startRow, int32_t rows, void* bits, BitmapInfoHeader& header);

// A picture of a window and its children (WM_PRINT into a new bitmap of its
// size) as a PNG file: an empty text, or why it was not written.
std::string saveWindowAsPng(WindowHandle window, const std::string& path);
// The same picture with something drawn over it that may reach beyond the
// window (a menu or a tip where it pops up): the picture grows to hold
// `overlay` (screen coordinates), the room outside the window in the shadow
// colour, and `draw` paints into `overlay` as it lies in the picture.
std::string saveWindowWithOverlayAsPng(WindowHandle window, const Rect& overlay,
                                       const std::function<void(DeviceContextHandle, const Rect&)>& draw,
                                       const std::string& path);

namespace detail {
// The width of a line of text in a font (the default GUI font for null),
// for controls laying out labels without a context at hand.
int32_t textWidth(GdiObject font, std::u16string_view text);
// What drawText with DT_CALCRECT answers for text in a font inside `width`.
Size textBlock(GdiObject font, std::u16string_view text, int32_t width, uint32_t format);
// selectObject and deleteObject for what is not a bitmap, and a context going (DeviceContext.cpp).
GdiObject selectDrawingObject(DeviceContextHandle dc, GdiObject object);
bool deleteDrawingObject(GdiObject object, bool& known);
void forgetDrawingState(DeviceContextHandle dc);
// WM_PRINT, WM_ERASEBKGND and WM_PRINTCLIENT as every window answers them (DefaultProcedure.cpp).
void printWindowTree(WindowHandle window, DeviceContextHandle dc, LParam flags);
bool eraseBackground(WindowHandle window, DeviceContextHandle dc);
void drawControlFace(WindowHandle window, DeviceContextHandle dc);
}  // namespace detail

}  // namespace platform::ui
