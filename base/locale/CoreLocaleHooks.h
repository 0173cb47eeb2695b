#pragma once
// The locale layer's answers to the core's questions (base/LocaleHooks.h),
// installed once; the Variant's constructors from messages live here too, since
// only this layer knows what a message is.

void installCoreLocaleHooks();
