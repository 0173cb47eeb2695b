#pragma once
// The page object the host's coolant and misc values dialogs take as their
// parent: the host's tool property page with the add-in's handling of its
// window. It adds no state and lives on the stack for one call.

#include "standins/mastercam/Dialogs.h"

namespace mastercam {

class MyToolProp final : public CToolProp {
public:
    MyToolProp() : CToolProp(true) {}
    ~MyToolProp() override;

    void OnRefresh() override;
    void DisablePage() override;
    void EnablePage() override;
    bool CreatePage(unsigned templateId, CWnd* parent) override;
};

}  // namespace mastercam
