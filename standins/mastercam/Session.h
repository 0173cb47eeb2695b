#pragma once
// The host's user interface and session as the add-in calls it: status bar,
// prompt area, input events, point picks and entity selection in the graphics
// window, selection bits, repaint, drawing, the main window and the part file
// name. Interactive calls answer what a test queued (SessionControl.h).

#include <cstdint>
#include <deque>

#include "platform/ui/core/Types.h"
#include "standins/mastercam/Api.h"
#include "standins/mastercam/Dialogs.h"
#include "standins/mastercam/Records.h"

namespace mastercam {

MCHOST_API void UpdateStatusBarText(const char16_t* text);
// The prompt area: cleared, then written line by line.
MCHOST_API void cleartextall();
MCHOST_API void write_str(const char16_t* text);
MCHOST_API void write_nl();

// One input event of the graphics window.
struct MCEvent {
    int32_t kind;  // 0 none, 1 key, 2 mouse button
    int32_t key;
    double point[3];
};
// Waits for one event with the prompt shown; 1 and the event when one came,
// 0 (event zeroed) when the user escaped. A key posted to the main window
// (WM_KEYDOWN) while it waits is such an event, Escape the user's escape.
// The three switches are not used.
MCHOST_API int get_event(const char16_t* prompt, MCEvent* event, int a, int b, int c);

// Asks the user for a point; true and the point when picked.
MCHOST_API bool point_proc(const char16_t* prompt, double point[3]);
// Lets the user select entities whose kind is in `mask` (host kind bits);
// they get the selected bit (4). True when anything was selected. Mode 1 only.
MCHOST_API bool select_ents(const char16_t* prompt, int32_t mask, int mode);
// The same into `out` (at most `capacity` entities); answers how many.
MCHOST_API int SelectEnts(const char16_t* prompt, int32_t mask, int mode, DB_LIST_ENT** out, int capacity);
// Every live entity whose kind is in `mask`: sel gets setA and loses clearA,
// sel_b gets setB and loses clearB. The two switches are not used.
MCHOST_API void set_clr_sel_bits(int32_t setA, int32_t clearA, int32_t setB, int32_t clearB, int32_t mask,
                                 bool a, bool b);

MCHOST_API void repaint_graphics();
// The size of a screen distance in part units.
MCHOST_API void scrn_to_uu(int x, int y, double* u, double* v);

// Drawing in the graphics window (recorded in the call log).
struct arc_3d {
    double points[3][3];  // start, middle, end
    double values[3];
    int32_t flag;
};
MCHOST_API void drw_3d_arc(const arc_3d* arc, int32_t colour, int32_t mode);
MCHOST_API void drw_3d_line(const double start[3], const double end[3], int32_t colour);
MCHOST_API void draw_plane(const double first[3], const double second[3]);
MCHOST_API void draw_3d_point(const double point[3], int32_t colour);

// The host's main window: a top-level window of the window system over the
// work area, shown, on the host's interface thread: the thread that makes the
// host, until the host starts a thread of its own for the add-in's entries,
// which then makes the window anew for itself. The add-in's dialogs are owned
// by it; the keys pressed in it (WM_KEYDOWN reaching its procedure, past the
// pre-translation of the thread's pump) wait for get_event on that thread.
class MCHOST_API CMainFrame final : public CWnd {
public:
    CMainFrame();
    ~CMainFrame() override;
    // The oldest key that reached the window and was not taken yet; 0 for none.
    uintptr_t TakeKey();
    // Makes the window on the calling thread unless that thread has it; the
    // one of another thread is left to that thread. ReleaseWindow destroys it
    // when the calling thread has it.
    void MakeWindow();
    void ReleaseWindow();

private:
    static platform::ui::LResult procedure(platform::ui::WindowHandle window, uint32_t message,
                                           platform::ui::WParam wParam, platform::ui::LParam lParam);
    std::deque<uintptr_t> keys_;
};
// The host's main window; null when it has none.
MCHOST_API CMainFrame* get_MainFrame();

// The part file open in the host, zero-terminated (empty when none).
MCHOST_API const char16_t* geo_filename();
// 1 while the host runs the post processor.
MCHOST_API int post_mode();

}  // namespace mastercam
