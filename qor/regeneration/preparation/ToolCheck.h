#pragma once
// What the regeneration checks of an operation's tool.

class ToolSpecification;

// A spherical end mill, or a bull nose whose corner radius is half its
// diameter (within 1e-9).
bool isSphericalTool(const ToolSpecification& tool);
