#pragma once
// The program's version numbers, as every parameter set and document records them.

#include <cstdint>
#include <string>

class Product {
public:
    static std::u16string getTitle();
    // "major.minor.micro.build".
    static std::u16string getVersionText();
    static uint32_t getVersionMajor();
    static uint32_t getVersionMinor();
    static uint32_t getVersionMicro();
    static uint32_t getVersionBuild();
    // The key below a hive under which every setting of the add-in lives.
    static std::u16string getRegistryKey();
};
