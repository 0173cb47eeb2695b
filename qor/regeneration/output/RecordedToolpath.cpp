/*
 * Turns stream calls into a flat list of records and later issues them again, in the same order,
 * on a regeneration. Record fields are shared between kinds, so each recording method and the
 * matching case in replay must agree on what a field holds. Pass starts and dwells leave no
 * record. Replaying does not empty the list, so a second replay issues the same calls again.
 */
#include "qor/regeneration/output/RecordedToolpath.h"

#include "qor/regeneration/Regenerate.h"

bool RecordedToolpath::begin() {
    records_.push_back(Record{Kind::BEGIN, 0, Vector3D(), Vector3D(), Vector3D(), {}, {}});
    return true;
}

bool RecordedToolpath::toolChange() {
    records_.push_back(Record{Kind::TOOL_CHANGE, 0, Vector3D(), Vector3D(), Vector3D(), {}, {}});
    return true;
}

bool RecordedToolpath::beginPass() { return true; }

bool RecordedToolpath::dwell(double) { return true; }

bool RecordedToolpath::move(const Vector3D& to, int type) {
    records_.push_back(Record{Kind::MOVE, type, to, Vector3D(), Vector3D(), {}, {}});
    return true;
}

bool RecordedToolpath::arc(const Vector3D& center, const Vector3D& to, const Vector3D& normal, int type) {
    records_.push_back(Record{Kind::ARC, type, to, center, normal, {}, {}});
    return true;
}

bool RecordedToolpath::move5D(const Vector3D& to, const Vector3D& direction, int type) {
    // The tool direction travels in the normal field, and replay hands it back from there.
    records_.push_back(Record{Kind::MOVE_5D, type, to, Vector3D(), direction, {}, {}});
    return true;
}

bool RecordedToolpath::setIntegerParameter(const char* name, int value) {
    // The value travels in the type field. A null name becomes an empty one, because a std::string
    // cannot be built from a null pointer.
    records_.push_back(
        Record{Kind::INTEGER, value, Vector3D(), Vector3D(), Vector3D(), name != nullptr ? name : "", {}});
    return true;
}

bool RecordedToolpath::setFloatParameter(const char* name, double value) {
    records_.push_back(Record{
        Kind::REAL, 0, Vector3D(value, 0, 0), Vector3D(), Vector3D(), name != nullptr ? name : "", {}});
    return true;
}

bool RecordedToolpath::setStringParameter(const char* name, const char* value) {
    const std::string narrow = value != nullptr ? value : "";
    // Each char is widened on its own, without decoding, and replay cuts each unit back to one
    // char. Where char is signed, byte 0xE9 is kept as 0xFFE9 and comes back as 0xE9.
    records_.push_back(Record{Kind::TEXT, 0, Vector3D(), Vector3D(), Vector3D(), name != nullptr ? name : "",
                              std::u16string(narrow.begin(), narrow.end())});
    return true;
}

bool RecordedToolpath::setWideStringParameter(const char* name, const char16_t* value) {
    records_.push_back(Record{Kind::WIDE_TEXT, 0, Vector3D(), Vector3D(), Vector3D(),
                              name != nullptr ? name : "", value != nullptr ? value : u""});
    return true;
}

bool RecordedToolpath::end() {
    records_.push_back(Record{Kind::END, 0, Vector3D(), Vector3D(), Vector3D(), {}, {}});
    return true;
}

void RecordedToolpath::replay(Regenerate& regeneration) {
    KernelStatus status = announce(regeneration);
    const size_t count = records_.size();
    for (size_t i = 0; i < count; ++i) {
        const Record& record = records_[i];
        // The share counts the records already done: with four records it runs 0, 0.25, 0.5, 0.75.
        // An empty list never reaches this division.
        status.progress = static_cast<double>(i) / static_cast<double>(count);
        regeneration.setStatus(status);
        switch (record.kind) {
            case Kind::BEGIN:
                regeneration.begin();
                break;
            case Kind::TOOL_CHANGE:
                regeneration.toolChange();
                break;
            case Kind::MOVE:
                regeneration.move(record.to, record.type);
                break;
            case Kind::ARC:
                regeneration.arc(record.center, record.to, record.normal, record.type);
                break;
            case Kind::MOVE_5D:
                regeneration.move5D(record.to, record.normal, record.type);
                break;
            case Kind::INTEGER:
                regeneration.setIntegerParameter(record.name.c_str(), record.type);
                break;
            case Kind::REAL:
                regeneration.setFloatParameter(record.name.c_str(), record.to.x);
                break;
            case Kind::TEXT: {
                // The narrowed copy needs a name of its own so that the pointer passed below stays
                // valid during the call.
                const std::string narrow(record.text.begin(), record.text.end());
                regeneration.setStringParameter(record.name.c_str(), narrow.c_str());
                break;
            }
            case Kind::WIDE_TEXT:
                regeneration.setWideStringParameter(record.name.c_str(), record.text.c_str());
                break;
            case Kind::END:
                regeneration.end();
                break;
        }
    }
}
