#pragma once
// The tool preview that the tool and holder pages show beside their fields:
// made in place of the template's placeholder when the preference "render
// tool in dialog" is on, and its right-click menu of two settings (highlight
// the edited part, show the holder), which both pages keep under one key of
// the user's settings so that the next sheet shows the tool the same way.

#include <cstdint>

class ParametersPropertyPage;
class ToolOpenGLWidget;
namespace platform::ui {
struct Message;
}

struct PreviewSettings {
    bool highlight = true;
    bool showHolder = true;
};

enum class PreviewCommand { NONE, HIGHLIGHT, SHOW_HOLDER };

// Makes the preview over the placeholder control; false (no preview) when
// the preference is off or the template has no placeholder.
bool createPagePreview(ToolOpenGLWidget& preview, ParametersPropertyPage& page, int32_t placeholder);
void destroyPagePreview(ToolOpenGLWidget& preview);
// Whether the message is the right button's release over the preview.
bool isPreviewRightClick(const platform::ui::Message& message, const ToolOpenGLWidget& preview);
// The stored settings; an absent value reads as on.
PreviewSettings loadPreviewSettings();
// The menu at the position of the last message: the setting chosen is
// switched and stored, and named in the answer.
PreviewCommand runPreviewMenu(ParametersPropertyPage& page, PreviewSettings& settings);
