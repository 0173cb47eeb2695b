#pragma once
// The settings of the network services, each with its default.

#include <string>

// The address of the update server, without a trailing "/".
inline constexpr const char16_t* kDefaultUpdateServerAddress = u"https://update.varno.example";
std::u16string getUpdateServerAddress();

// The answer code the date-time service shares with the program; empty (no answer
// accepted) until one is configured.
std::u16string getDateTimeAnswerCode();
