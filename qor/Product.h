#pragma once
// The program's version numbers, as every parameter set and document records them.

#include <cstdint>

class Product {
public:
    static uint32_t getVersionMajor();
    static uint32_t getVersionMinor();
    static uint32_t getVersionMicro();
    static uint32_t getVersionBuild();
};
