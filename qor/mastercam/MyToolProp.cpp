/*
 * Forwards the page's enabling and creation to the inherited window calls and makes a refresh do
 * nothing.
 */
#include "qor/mastercam/MyToolProp.h"

namespace mastercam {

MyToolProp::~MyToolProp() = default;

void MyToolProp::OnRefresh() {}

void MyToolProp::DisablePage() { EnableWindow(false); }

void MyToolProp::EnablePage() { EnableWindow(true); }

bool MyToolProp::CreatePage(unsigned templateId, CWnd* parent) { return Create(templateId, parent); }

}  // namespace mastercam
