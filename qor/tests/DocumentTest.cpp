/*
 * Checks the queries and the clearing that Document builds on the virtual functions a concrete
 * document supplies. RecordDocument supplies them from a map, and Record counts its updates, so
 * the tests see which operations were changed and how often. One flag withholds the records while
 * the identifiers stay listed, which separates an operation without a record from one that does
 * not exist.
 */
#include <gtest/gtest.h>

#include <map>

#include "qor/tools/Document.h"

namespace {

struct Record final : Document::OperationRecord {
    uint32_t id = 0;
    uint32_t toolNumber = 0;
    int updates = 0;

    uint32_t getId() const override { return id; }
    uint32_t getToolNumber() const override { return toolNumber; }
    void setToolNumber(uint32_t number) override { toolNumber = number; }
    // Counted rather than flagged, so that a second notification for one change would show.
    void update() override { ++updates; }
};

// A document over records kept by identifier; `withRecords` false gives none,
// as the host's document does.
class RecordDocument final : public Document {
public:
    explicit RecordDocument(bool withRecords) : withRecords_(withRecords) {}

    void add(uint32_t id, uint32_t toolNumber) {
        // The first use of an identifier creates its record; adding it again replaces the tool
        // number but keeps the update count.
        records_[id].id = id;
        records_[id].toolNumber = toolNumber;
    }
    // Reads the map directly, so a record can be checked even when the document withholds it. An
    // unknown identifier throws.
    const Record& record(uint32_t id) { return records_.at(id); }

    std::u16string getFileName() const override { return u""; }
    std::u16string getOperationText(uint32_t) const override { return u""; }
    Unit getUnit() const override { return UNIT_MILLIMETERS; }
    std::vector<uint32_t> getOperations() const override {
        std::vector<uint32_t> ids;
        for (const auto& entry : records_) {
            ids.push_back(entry.first);
        }
        return ids;
    }
    int32_t getOperationIndex(uint32_t) const override { return 0; }
    const OperationRecord* getOperationRecord(uint32_t id) const override {
        auto found = records_.find(id);
        // The pointer leads into the map itself, so what Document changes through the other
        // overload is what record() shows afterwards. Later additions do not move map entries.
        return withRecords_ && found != records_.end() ? &found->second : nullptr;
    }
    OperationRecord* getOperationRecord(uint32_t id) override {
        auto found = records_.find(id);
        return withRecords_ && found != records_.end() ? &found->second : nullptr;
    }

private:
    bool withRecords_;
    std::map<uint32_t, Record> records_;
};

}  // namespace

TEST(DocumentTest, ToolNumberQueriesOverRecords) {
    RecordDocument document(true);
    document.add(1, 5);
    document.add(2, 5);
    document.add(3, 7);
    EXPECT_TRUE(document.isOwnOperation(1));
    EXPECT_FALSE(document.isOwnOperation(4));
    // The operation asked about does not count, even when its tool has the number.
    EXPECT_FALSE(document.isToolNumberUsed(3, 7));
    // Operation 1 is left out of the search, so the answer comes from operation 2, which also has
    // tool 5.
    EXPECT_TRUE(document.isToolNumberUsed(1, 5));
    EXPECT_FALSE(document.isToolNumberUsed(1, 9));

    // Clearing sets the number to 0 and updates each record concerned exactly once; operation 3
    // with tool 7 gets neither.
    document.clearToolNumber(5);
    for (uint32_t id : {1u, 2u}) {
        EXPECT_EQ(document.record(id).toolNumber, 0u);
        EXPECT_EQ(document.record(id).updates, 1);
    }
    EXPECT_EQ(document.record(3).toolNumber, 7u);
    EXPECT_EQ(document.record(3).updates, 0);
}

TEST(DocumentTest, WithoutRecordsNothingIsClearedOrUsed) {
    RecordDocument document(false);
    document.add(1, 5);
    document.add(2, 5);
    EXPECT_FALSE(document.isOwnOperation(1));
    // Operation 9 was not added, so leaving it out excludes nothing: the answer is false because
    // operations 1 and 2, both with tool 5, give no record.
    EXPECT_FALSE(document.isToolNumberUsed(9, 5));
    document.clearToolNumber(5);
    EXPECT_EQ(document.record(1).toolNumber, 5u);
    EXPECT_EQ(document.record(1).updates, 0);
}

TEST(DocumentTest, ANewDocumentHasAnEmptyToolTableAndLibrary) {
    RecordDocument document(true);
    EXPECT_TRUE(document.toolTable.entries.empty());
    EXPECT_TRUE(document.toolLibrary.tools.empty());
    EXPECT_TRUE(document.toolLibrary.path.empty());
    // The first identifier handed out is 1, not 0.
    EXPECT_EQ(1u, document.toolTable.allocateId());
}
