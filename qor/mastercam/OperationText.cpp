// The text the add-in keeps for an operation in a text entity of the host's
// database.

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

#include "standins/mastercam/Entities.h"
#include "standins/mastercam/Records.h"
#include "qor/mastercam/EntityIterator.h"
#include "qor/mastercam/MasterCam.h"

namespace {

// Both conditions matter: a text entity of the same operation with a nonzero `field` is passed
// over.
bool isTextOf(const mastercam::ent& record, uint32_t id) {
    return static_cast<uint32_t>(record.tx.op_idn) == id && record.tx.field == 0;
}

// Fills the record's text area with `text`, cut to the area and zero-filled.
void fillText(mastercam::text_ent& entity, const std::u16string& text) {
    // Clearing first keeps an old tail from showing: writing "XY" over "ABCDEF" would otherwise
    // read back as "XYCDEF".
    std::fill(std::begin(entity.text), std::end(entity.text), u'\0');
    std::copy_n(text.begin(), std::min(text.size(), std::size(entity.text)), entity.text);
}

}  // namespace

std::u16string MasterCam::readOperationText(uint32_t id) {
    // Without this check 0 would match text entities whose `op_idn` is 0.
    if (id == 0) {
        return {};
    }
    mastercam::EntityIterator entities(mastercam::ENT_LIVE, mastercam::TEXT_ID);
    while (const mastercam::ent* record = entities.next()) {
        if (isTextOf(*record, id)) {
            const char16_t* text = record->tx.text;
            // A text that fills the whole area has no terminator, so the search stops at the
            // area's end.
            return std::u16string(text, std::find(text, std::end(record->tx.text), u'\0'));
        }
    }
    // A missing entity and an empty stored text give the caller the same answer.
    return {};
}

bool MasterCam::writeOperationText(uint32_t id, const std::u16string& text) {
    if (id == 0) {
        return false;
    }
    // Entity records are large: kept off the stack.
    auto record = std::make_unique<mastercam::ent>();
    mastercam::DB_LIST_ENT* cur = mastercam::db_start();
    mastercam::DB_LIST_ENT* prev = nullptr;
    bool found = false;
    // `cur` and `prev` carry the position from one call to the next; a nonzero result or `found`
    // left false ends the walk.
    while (mastercam::get_ent(&cur, &prev, record.get(), mastercam::ENT_LIVE, mastercam::TEXT_ID, &found) ==
               0 &&
           found) {
        if (isTextOf(*record, id)) {
            fillText(record->tx, text);
            return mastercam::rewrite_ent(record.get(), 0) == 0;
        }
    }
    // The walk may have left another operation's text entity in the buffer. Zeroing removes it and
    // also sets `field` to 0, which `isTextOf` requires to find the entity again.
    std::memset(static_cast<void*>(record.get()), 0, sizeof(mastercam::ent));
    record->id = mastercam::TEXT_ID;
    record->tx.op_idn = static_cast<int32_t>(id);
    fillText(record->tx, text);
    return mastercam::store_ent(record.get(), nullptr) == 0;
}
