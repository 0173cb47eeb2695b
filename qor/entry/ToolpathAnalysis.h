#pragma once
// The analyze-toolpath command: for each operation selected in the host whose
// NCI can be read, the toolpath statistics written as an HTML report in the
// temporary folder and shown in the add-in's browser window. Interface thread.

void analyzeToolpath();
