#pragma once
// The settings of the network services, each with its default: values of the product's key,
// the current user's before the machine's.

#include <string>

// "UpdateServer": the address of the update server, without a trailing "/".
inline constexpr const char16_t* kDefaultUpdateServerAddress = u"https://update.varno.example";
std::u16string getUpdateServerAddress();

// "DateTimeAnswerCode": the code the date-time service shares with the program; empty
// (no answer accepted) until one is configured.
std::u16string getDateTimeAnswerCode();
