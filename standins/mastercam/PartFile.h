#pragma once
// One section of a part file: a JSON object with typed getters that throw
// PartFileError naming the section and key, and binary records kept as base64
// of their bytes without the trailing zeros. Internal to the host library.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// The part file's integers are 64-bit: picojson keeps them so only when this is
// defined before its header (the host library defines it for all of its files).
#ifndef PICOJSON_USE_INT64
#define PICOJSON_USE_INT64
#endif
#include <picojson.h>

namespace mastercam {

class Host;

// A file an area writes next to the part file: its plain name and what writes
// its bytes (false when the stream failed), called once while the part is saved,
// so that a file of millions of triangles goes to the disk without being held whole.
struct PartFileSideFile {
    std::string name;
    std::function<bool(std::ostream&)> write;
};

// A save in progress: the host being saved, the part file's path and the files
// the areas write next to it.
struct PartFileSave {
    const Host& host;
    std::string path;
    std::vector<PartFileSideFile> sideFiles;
};

class PartFileSection {
public:
    PartFileSection(std::string name, picojson::object object)
        : name_(std::move(name)), object_(std::move(object)) {}

    const std::string& name() const { return name_; }
    const picojson::object& object() const { return object_; }
    picojson::object& object() { return object_; }

    bool has(const std::string& key) const { return object_.count(key) != 0; }
    int64_t getInteger(const std::string& key) const;
    double getReal(const std::string& key) const;
    bool getBool(const std::string& key) const;
    std::string getText(const std::string& key) const;
    // The array under `key` (empty when absent); each element an object.
    std::vector<PartFileSection> getObjects(const std::string& key) const;
    // Fills `size` bytes from the base64 text under `key`, zeros after its end.
    void getRecord(const std::string& key, void* record, size_t size) const;

    void put(const std::string& key, int64_t value) { object_[key] = picojson::value(value); }
    void putReal(const std::string& key, double value) { object_[key] = picojson::value(value); }
    void putBool(const std::string& key, bool value) { object_[key] = picojson::value(value); }
    void putText(const std::string& key, const std::string& text) { object_[key] = picojson::value(text); }
    void putObjects(const std::string& key, const std::vector<PartFileSection>& items);
    void putRecord(const std::string& key, const void* record, size_t size);

    // An error naming this section and `what`.
    [[noreturn]] void fail(const std::string& what) const;

    // The save an area's top section belongs to; only while the host saves.
    void setSave(PartFileSave* save) { save_ = save; }
    PartFileSave& save() const;

private:
    const picojson::value& at(const std::string& key) const;

    std::string name_;
    picojson::object object_;
    PartFileSave* save_ = nullptr;
};

// Base64 of bytes, and back; decoding refuses anything that is not base64.
std::string encodeBase64(const uint8_t* data, size_t size);
bool decodeBase64(const std::string& text, std::vector<uint8_t>& bytes);

// UTF-16 text in a fixed array to UTF-8 and back (for readable part files).
std::string utf16ToUtf8(const char16_t* text, size_t capacity);
std::u16string utf8ToUtf16(const std::string& text);

}  // namespace mastercam
