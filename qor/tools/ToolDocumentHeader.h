#pragma once
// The top of the tool documents a browser shows: the declaration, the
// stylesheet instruction and the comment.

namespace DOM {
class Node;
}

// Appends the three nodes to the empty document; `stylesheet` is the relative
// reference the instruction names. A failing DOM call throws.
void appendToolDocumentHeader(const DOM::Node& document, const char16_t* stylesheet);
