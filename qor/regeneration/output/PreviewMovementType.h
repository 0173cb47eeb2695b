#pragma once
// The kind under which the live preview files a move of the kernel.

// Rapid and cutting moves keep their kind; ramps, plunges, predrills and
// extended moves (7 to 12) are shown as 11; every other kind as a lead-in (1).
int toPreviewMovementType(int type);
