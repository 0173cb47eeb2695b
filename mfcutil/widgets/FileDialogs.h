#pragma once
// Request records over the common dialogs: choose a folder, open one or
// several files (or, in folder mode, pick a folder while seeing the files),
// save a file, choose a colour. The caller fills a record, runs it and reads
// the results from it; run answers false for a cancel or a dialog that could
// not be shown, leaving the results as they were.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/core/Types.h"

namespace mfcutil::widgets {

struct FileFilter {
    std::u16string description;
    std::u16string pattern;
};

// The filters as the dialog takes them (description, zero, pattern, zero,
// ..., a last zero), and the 1-based position of the one described so (1 when none is).
std::u16string filterText(const std::vector<FileFilter>& filters);
uint32_t filterPosition(const std::vector<FileFilter>& filters, const std::u16string& description);

class FolderDialog {
public:
    // Bit 0: the tree starts at rootFolder.
    uint32_t options = 0;
    // Without bit 0: the whole file system (true) or the user's desktop.
    bool startAtComputer = true;
    std::u16string rootFolder;
    std::u16string title;
    // In: selected when the dialog opens; out: the chosen folder (a link's target for a link).
    std::u16string folder;
    platform::ui::WindowHandle owner = nullptr;

    bool run();
};

class OpenFileDialog {
public:
    static constexpr uint32_t PATH_MUST_EXIST = 0x01;
    static constexpr uint32_t FILE_MUST_EXIST = 0x02;
    static constexpr uint32_t CREATE_PROMPT = 0x04;
    static constexpr uint32_t MULTIPLE = 0x08;
    static constexpr uint32_t CUSTOM_TEMPLATE = 0x10;
    static constexpr uint32_t FOLDER_MODE = 0x20;

    // Folder mode: what the user last pointed at.
    std::u16string pickedFolder;
    uint32_t options = PATH_MUST_EXIST | FILE_MUST_EXIST;
    std::u16string title;
    // In: the first folder shown; out: the folder of the choice.
    std::u16string folder;
    std::u16string path;
    platform::ui::WindowHandle owner = nullptr;
    std::vector<FileFilter> filters;
    std::u16string selectedFilterDescription;
    // Out: the 0-based index of the filter in use.
    uint32_t selectedFilter = 0;
    // Out: the chosen names (names only).
    std::vector<std::u16string> files;
    std::u16string defaultExtension;

    void addFilter(const std::u16string& description, const std::u16string& pattern);
    bool run();
};

class SaveFileDialog {
public:
    static constexpr uint32_t PATH_MUST_EXIST = 0x01;
    static constexpr uint32_t FILE_MUST_EXIST = 0x02;
    static constexpr uint32_t OVERWRITE_PROMPT = 0x04;
    static constexpr uint32_t SHOW_PATH = 0x08;

    uint32_t options = OVERWRITE_PROMPT;
    std::u16string title;
    std::u16string folder;
    // In (SHOW_PATH): the first name shown, when shorter than the dialog's buffer; out: the chosen path.
    std::u16string path;
    platform::ui::WindowHandle owner = nullptr;
    std::vector<FileFilter> filters;
    std::u16string selectedFilterDescription;
    uint32_t selectedFilter = 0;
    std::u16string defaultExtension;

    void addFilter(const std::u16string& description, const std::u16string& pattern);
    // The description of the filter in use; empty when the index is outside the list.
    std::u16string getSelectedFilter() const;
    bool run();
};

class ColorDialog {
public:
    ColorDialog();

    std::u16string title;
    platform::ui::WindowHandle owner = nullptr;
    // Kept in the record, so a second run shows the user's custom colours again.
    std::array<uint32_t, 16> customColours;
    // In: the first colour; out: the chosen one (0x00BBGGRR).
    uint32_t colour = 0;

    bool run();
};

}  // namespace mfcutil::widgets
