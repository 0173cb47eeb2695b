#pragma once
// The add-in's error and information boxes, parented to the host's main window.

#include <string>

void showHostErrorMessage(const std::u16string& text, const std::u16string& caption);
void showHostInformationMessage(const std::u16string& text, const std::u16string& caption);
