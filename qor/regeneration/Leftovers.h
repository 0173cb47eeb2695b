#pragma once
// What runs that were killed left in an intermediate folder: the new files of
// writers that never renamed them over their targets, and the folders of
// processes that took a subfolder of their own.

#include <string>

// Removes them from `folder`, which the caller has just locked: no other run
// writes there. A subfolder goes only when its process is gone and nobody
// holds its lock.
void removeLeftovers(const std::u16string& folder);

// A writer's temporary name beside its target: ".NAME.<16 hexadecimal digits>.tmp".
bool isTemporaryName(const std::u16string& name);
