#pragma once
// The translated display name of a tool kind.

#include <cstdint>
#include <string>

// "flat end mill" and the like for kinds 0 to 20; "unspecified" for any other.
std::u16string toolTypeText(int32_t type);
