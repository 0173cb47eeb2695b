#pragma once
// The plain C functions another program in the host's process finds by name
// through the library's get_function: the product's name, version and URI,
// opening the add-in through the host, and the significant parameters of one
// of the add-in's operations. A caller selects one of three compatibility
// levels; every text handed out is released with "release_string".

#include <cstdint>
#include <string>

namespace functiontable {

// Status codes of the table's functions.
enum Status : uint32_t {
    SUCCESS = 0,
    INVALID_ARGUMENT = 3,
    OUT_OF_MEMORY = 4,
    HOST_TOO_OLD = 5,
    NO_OUTPUT = 6,
    NO_EXECUTE_DLL = 11,
    NO_SUCH_OPERATION = 1000,
    NOT_READABLE = 1001,
    OTHER_HOOK = 1002,
};

// The signatures of the table's functions, by their names.
using GetProductName = uint32_t (*)(char** name);  // "get_product_name"
using GetProductVersion = uint32_t (*)(int32_t* major, int32_t* minor, int32_t* micro,
                                       int32_t* build);                    // "get_product_version"
using GetFunctionStatus = int32_t (*)(const char* name);                   // "get_function_status"
using GetFunction = void* (*)(const char* name);                           // "get_function"
using GetProductUri = uint32_t (*)(char** uri);                            // "get_product_uri"
using ReleaseString = uint32_t (*)(char* text);                            // "release_string"
using Open = uint32_t (*)(void* first, void* second);                      // "open"
using Close = uint32_t (*)();                                              // "close"
using GetOperationInfo = uint32_t (*)(uint32_t operationId, char** text);  // "get_operation_info"
using GetApiCompatibility = int32_t (*)();                                 // "get_api_compatibility"
using SetApiCompatibility = uint32_t (*)(int32_t level);                   // "set_api_compatibility"

// The row of exactly that name (case-sensitive) in the current level's list;
// null for an unknown or null name.
void* getFunction(const char* name);

// The significant parameters of an operation of the add-in as the text
// "get_operation_info" hands out, or the status that stands for none.
uint32_t buildOperationInfo(uint32_t operationId, std::string& text);

}  // namespace functiontable
