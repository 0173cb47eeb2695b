#pragma once
// The holder list of the holder page: the holders of one of the host's tool
// libraries, headed by a built-in default holder, with the current holder and
// the page's library commands (new holder, edit holder, new, open and save
// library). Holders created or edited in the host's editor stay marked with
// "*" until the library is saved or another one loaded.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/core/Wnd.h"
#include "qor/tools/HolderSpecification.h"

class HolderListCtrl : public platform::ui::CWnd {
    DECLARE_DYNAMIC(HolderListCtrl)

public:
    // What the parent is sent after "Open Library" from the list's own menu
    // (wParam: the list's id), so that it shows the new library's name.
    static constexpr uint32_t LIBRARY_OPENED = 0x8000 + 1;
    // The code of the WM_NOTIFY the parent is sent after the user selects a holder.
    static constexpr uint32_t SELECTION_CHANGED = 1;
    // The list's menu.
    static constexpr uint32_t ID_EDIT_HOLDER = 1;
    static constexpr uint32_t ID_NEW_HOLDER = 2;
    static constexpr uint32_t ID_OPEN_LIBRARY = 3;
    static constexpr uint32_t ID_SAVE_LIBRARY = 4;

    HolderListCtrl() = default;
    ~HolderListCtrl() override;

    // Index in `holders` of the current holder; -1 for none.
    int32_t current = -1;
    // The holder that is to be current after the next rebuild.
    HolderSpecification::Identifier currentId{};
    std::u16string libraryPath;
    // After every load the default holder comes first.
    std::vector<HolderSpecification> holders;

    // Shows the library of the host tool's holder with that holder current.
    void showToolHolder(uint32_t slot);
    // The file name of the library's path.
    std::u16string getLibraryName() const;
    void newHolder();
    // An empty library beside the host's current one; nothing is written.
    void newLibrary();
    void loadLibrary(bool browse);
    // Stores the modified holders, then reloads the library.
    void saveLibrary(bool browse);
    // 0 without a current holder (out untouched); else out is the current
    // holder and the answer -1 for the default holder, 1 for any other.
    int32_t getCurrentHolder(HolderSpecification& holder) const;
    // Rebuilds the items and selects the current holder.
    void refresh();
    void editCurrentHolder();
    void selectHolder(const HolderSpecification& holder);
    void setCurrent(int32_t index);
    void reselect();
    const std::u16string& getLibraryPath() const { return libraryPath; }
    void setLibraryPath(const std::u16string& path) { libraryPath = path; }

    // The built-in holder at the head of every loaded list.
    static HolderSpecification defaultHolder();

protected:
    void OnContextMenu(platform::ui::CWnd* window, platform::ui::Point point);
    bool onSelChange();

    DECLARE_MESSAGE_MAP()

private:
    void addDefaultHolder();
    // At index 1, after the default holder (at 0 in an empty list).
    void insertAfterDefault(const HolderSpecification& holder);
    void selectCurrent();
    void updateParent();
};
