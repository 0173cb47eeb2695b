#include "qor/tools/ToolSpecification.h"

ToolSpecification::ToolSpecification() { type = TOOL_BULL_NOSE_END_MILL; }
