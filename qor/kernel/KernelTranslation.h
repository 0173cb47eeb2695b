#pragma once
// Translations of the add-in's enumerations into the kernel's. Values a table
// does not list (negative ones too) give its default; the tables that trace
// write their line to the kernel trace before answering.

#include <cstdint>

// Ramping style 0 to 5 → profile 1, helix 4, zig-zag 8, plunge 16, predrill 64,
// smooth profile 2; other styles plunge (16) without a trace line.
int32_t GetXQRampType(int32_t style);
// Milling direction 0 conventional → 1, 1 climb → 0, 2 both ways → 2; down and
// up milling (3, 4) are not supported by the kernel and give climb (0).
int32_t GetXQMillingType(int32_t direction);
// Facing cutting mode 0 one way, 1 zig-zag, 2 one path, 3 constant engagement;
// the one-way and constant-engagement codes depend on the climb flag.
int32_t GetXQFacingType(int32_t mode, bool climb);
// Holder collision mode 1 to 6 → the kernel's check type; 0 for no check.
int32_t GetHolderCheckType(int32_t mode);
// Swarf stepdown mode 1 to 7 → the kernel's cutting mode.
int32_t GetXQSwarfCuttingMode(int32_t mode);
// Morph roughing cutting mode 1 to 3 → the kernel's cutting mode.
int32_t GetXQMorphCuttingMode(int32_t mode);
// Retraction policy 0 shortest → 2, 1 minimum → 1, 2 full → 0.
int32_t GetXQRetractType(int32_t policy);
// Slope cutting mode 1 or 2 → 1, 3 or 4 → 0, any other → 2.
int32_t GetXQSlopeCuttingMode(int32_t mode);
// 1 → 1, 2 → 6, any other → 0.
int32_t mapCodeOneTwo(int32_t code);
// 1 to 6 unchanged, any other → 0.
int32_t clampCodeOneToSix(int32_t code);
