#pragma once
// A holder as the add-in keeps it in its holder list and holder page: its
// identifier, texts, connection types and sizes, and its segments. A plain
// value; the conversion to and from the host's holders is made by the host
// binding.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mastercam::Cnc::Tool {
class TlHolder;
}

class HolderSpecification {
public:
    using Identifier = std::array<uint8_t, 16>;

    // One piece of the holder: the diameter at its end, the diameter at its
    // start and its length, as the host stores them.
    struct Segment {
        double first = 0;
        double second = 0;
        double third = 0;
        bool operator==(const Segment&) const = default;
    };

    HolderSpecification() = default;
    explicit HolderSpecification(const Identifier& id) : id_(id) {}

    const Identifier& getId() const { return id_; }
    void setId(const Identifier& id) { id_ = id; }
    std::u16string getName() const { return name_; }
    void setName(const std::u16string& name) { name_ = name; }
    std::u16string getLibrary() const { return library_; }
    void setLibrary(const std::u16string& library) { library_ = library; }
    std::u16string getDescription() const { return description_; }
    void setDescription(const std::u16string& text) { description_ = text; }
    int32_t getUpperConnectionType() const { return upperType_; }
    void setUpperConnectionType(int32_t type) { upperType_ = type; }
    int32_t getLowerConnectionType() const { return lowerType_; }
    void setLowerConnectionType(int32_t type) { lowerType_ = type; }
    std::u16string getUpperConnectionSize() const { return upperSize_; }
    void setUpperConnectionSize(const std::u16string& size) { upperSize_ = size; }
    std::u16string getLowerConnectionSize() const { return lowerSize_; }
    void setLowerConnectionSize(const std::u16string& size) { lowerSize_ = size; }
    std::vector<Segment> getSections() const { return sections_; }
    void addSection(double first, double second, double third) {
        sections_.push_back({first, second, third});
    }
    void clearSections() { sections_.clear(); }
    int32_t getValue() const { return value_; }
    void setValue(int32_t value) { value_ = value; }
    bool isMetric() const { return metric_; }
    void setMetric(bool metric) { metric_ = metric; }
    bool isModified() const { return modified_; }
    void setModified(bool modified) { modified_ = modified; }

    // Adds one host segment per section, then sets the identifier, texts,
    // unit and connections; segments the holder has already stay.
    void toHostHolder(mastercam::Cnc::Tool::TlHolder& holder) const;
    // Takes the holder's segments, identifier, texts, unit and connections.
    bool fromHostHolder(const mastercam::Cnc::Tool::TlHolder& holder);

    bool operator==(const HolderSpecification&) const = default;

private:
    Identifier id_{};
    std::u16string name_;
    std::u16string library_;
    std::u16string description_;
    int32_t upperType_ = 0;
    int32_t lowerType_ = 0;
    std::u16string upperSize_;
    std::u16string lowerSize_;
    std::vector<Segment> sections_;
    int32_t value_ = 0;
    bool metric_ = false;
    bool modified_ = false;
};
