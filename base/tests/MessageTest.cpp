/*
 * Checks how texts become message ids and what is kept for each id. A record registers its text on
 * first use or in a bulk call, a locale file can name a text earlier, and equal texts end up
 * sharing an id. The native locale supplies the native texts and kinds, so most cases create it
 * before they look anything up. Two tables of cases cover the template checks that compute the
 * kinds and compare a translation with its original. The final case runs registration and lookup
 * from eight threads at once.
 */
#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/locale/Locale.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/MessageTemplate.h"
#include "base/tests/LocaleFixture.h"

namespace {

using MessageRegistration = LocaleStateTest;

TEST_F(MessageRegistration, TwoRecordsWithOneTextShareOneId) {
    getNativeLocale(u"Built-in");
    const uint32_t before = getNextMessageId();
    Message first{"Abort"};
    Message second{"Abort"};
    WideMessage wide{u"Abort"};
    // A record starts with stored id 0 and asks the registry on its first getId call; later the
    // stored id is enough to know it.
    EXPECT_EQ(first.getStoredId(), 0u);
    const uint32_t id = first.getId();
    EXPECT_EQ(id, before);
    EXPECT_EQ(second.getId(), id);
    EXPECT_EQ(wide.getId(), id);
    EXPECT_EQ(second.getStoredId(), id);
    // Three records, one of them wide, used up a single id.
    EXPECT_EQ(getNextMessageId(), before + 1);
    EXPECT_EQ(findMessageId("Abort"), id);
    EXPECT_EQ(findMessageId(u"Abort"), id);
    EXPECT_EQ(getNativeText(id), "Abort");
}

TEST_F(MessageRegistration, FreshStateHoldsOnlyTheSentinel) {
    EXPECT_EQ(getNextMessageId(), 1u);
    // Id 0 is taken by the empty text, so a lookup can return 0 for "not found" and real ids start
    // at 1.
    EXPECT_EQ(getNativeTexts(), std::vector<std::string>{""});
    EXPECT_EQ(findMessageId("\x01\x02\x03\x04\x05\x06\x07"), 0u);
    EXPECT_EQ(findMessageId("never registered"), 0u);

    // Without a native locale the native lookups answer their placeholders.
    Message text{"Before the native locale"};
    const uint32_t id = text.getId();
    EXPECT_EQ(getNativeText(id), "Internal error: Native locale has not been registered.");
    EXPECT_EQ(getNativeText(id).size(), 54u);
    EXPECT_EQ(getMessageKind(id), 0);

    // Creating the native locale afterwards makes the texts and kinds registered before it
    // available under the same ids.
    getNativeLocale(u"Built-in");
    EXPECT_EQ(getNativeText(0), "");
    EXPECT_EQ(getNativeText(id), "Before the native locale");
    EXPECT_EQ(getMessageKind(id), MESSAGE_KIND_NUMBERED | MESSAGE_KIND_SINGLE);

    destroyLocales();
    EXPECT_EQ(getNextMessageId(), 1u);
    EXPECT_EQ(getNativeTexts().size(), 1u);
    EXPECT_EQ(findMessageId("Before the native locale"), 0u);
}

// A record keeps no id across a reset: after it the ids are given again from
// 1, and a record registered before must not name the text that took its id.
TEST_F(MessageRegistration, RecordsRegisterAgainAfterAReset) {
    getNativeLocale(u"Built-in");
    static const Message kept{"Kept across the reset"};
    const Message* const bulk[] = {&kept};
    ASSERT_NE(kept.getId(), 0u);
    destroyLocales();
    getNativeLocale(u"Built-in");
    // The stored id reads as 0 once the registry has been reset, though the record itself was not
    // touched.
    EXPECT_EQ(kept.getStoredId(), 0u);
    const Message other{"Registered after the reset"};
    // This registration comes first after the reset, so it can take the very id the older record
    // used to have. The older one must then get a different id and still show its own text.
    const uint32_t otherId = other.getId();
    EXPECT_EQ(getMessageText(kept), u"Kept across the reset");
    EXPECT_NE(kept.getId(), otherId);
    EXPECT_EQ(getMessageText(other), u"Registered after the reset");

    destroyLocales();
    getNativeLocale(u"Built-in");
    // Bulk registration skips records that have an id, so it too must see that the one from before
    // the reset no longer counts.
    registerMessages(bulk, 1);
    EXPECT_EQ(getNativeText(kept.getStoredId()), "Kept across the reset");
}

// The kind combines the template form with the way of registration: 0x10 for numbered, 0x08 for
// printf, and 0x02 added on first use but not in bulk. "Plain text" passes both checks and is
// counted as numbered, while "25% more" passes neither.
TEST_F(MessageRegistration, FormatKindsOnFirstUseAndInBulk) {
    Message single[] = {"%1 (%2)", "25% more", "Ends in %", "%d items", "Plain text", "%s%%"};
    Message bulk[] = {"%1 (%2)", "25% more", "Ends in %", "%d items", "Plain text", "%s%%"};
    const int32_t singleKinds[] = {0x12, 0x02, 0x02, 0x0A, 0x12, 0x0A};
    const int32_t bulkKinds[] = {0x10, 0, 0, 0x08, 0x10, 0x08};

    getNativeLocale(u"Built-in");
    for (std::size_t i = 0; i < std::size(single); ++i) {
        EXPECT_EQ(getMessageKind(single[i].getId()), singleKinds[i]) << single[i].getText();
        EXPECT_EQ(getMessageFlags(single[i].getId()), 0);
    }

    destroyLocales();
    getNativeLocale(u"Built-in");
    std::vector<const Message*> table;
    for (const Message& record : bulk) {
        table.push_back(&record);
    }
    registerMessages(table.data(), table.size());
    // The invalid-message text is registered before the table's texts.
    EXPECT_EQ(findMessageId("Internal error: Invalid message"), 1u);
    EXPECT_EQ(getInvalidMessageId(), 1u);
    for (std::size_t i = 0; i < std::size(bulk); ++i) {
        // Id 1 went to the invalid-message text, so the table's distinct texts follow in order
        // from 2.
        EXPECT_EQ(bulk[i].getStoredId(), i + 2);
        EXPECT_EQ(getMessageKind(bulk[i].getStoredId()), bulkKinds[i]) << bulk[i].getText();
    }
}

TEST_F(MessageRegistration, BulkRegistrationSkipsRegisteredRecords) {
    getNativeLocale(u"Built-in");
    Message early{"Registered early"};
    Message late{"Registered in bulk"};
    WideMessage wide{u"Wide in bulk"};
    // The flags given on first use must survive the bulk call that meets this record again.
    const uint32_t earlyId = early.getId(8);
    // A null entry in the table is skipped and uses no id.
    const Message* table[] = {&early, nullptr, &late};
    registerMessages(table, std::size(table));
    const WideMessage* wideTable[] = {&wide};
    registerWideMessages(wideTable, 1);
    EXPECT_EQ(early.getStoredId(), earlyId);
    EXPECT_EQ(getMessageFlags(earlyId), 8);
    EXPECT_NE(late.getStoredId(), 0u);
    EXPECT_EQ(getNativeText(wide.getStoredId()), "Wide in bulk");

    const uint32_t next = getNextMessageId();
    // A second run over the same tables finds each record registered and hands out nothing.
    registerMessages(table, std::size(table));
    registerWideMessages(wideTable, 1);
    EXPECT_EQ(getNextMessageId(), next);
}

// A text a locale file named first becomes the program's once a record
// registers it, one at a time or in bulk; reading the file again keeps it so.
TEST_F(MessageRegistration, FileTextBecomesTheProgramsWhenARecordRegistersIt) {
    getNativeLocale(u"Built-in");
    const uint32_t id = registerFileMessage("%.1f%%");
    // The flag marks a text known only from a file. Its kind is already worked out, but without
    // the single-use bit.
    EXPECT_EQ(getMessageFlags(id), MESSAGE_FROM_FILE);
    EXPECT_EQ(getMessageKind(id), MESSAGE_KIND_PRINTF);
    Message record{"%.1f%%"};
    EXPECT_EQ(record.getId(4), id);
    // The record's own flags replace the file mark and are not added to it.
    EXPECT_EQ(getMessageFlags(id), 4);
    EXPECT_EQ(getMessageKind(id), MESSAGE_KIND_PRINTF | MESSAGE_KIND_SINGLE);
    // Reading the file again finds the id but does not bring the mark back.
    EXPECT_EQ(registerFileMessage("%.1f%%"), id);
    EXPECT_EQ(getMessageFlags(id), 4);

    const uint32_t bulkId = registerFileMessage("Named by a file, then in bulk");
    const Message bulk{"Named by a file, then in bulk"};
    const Message* table[] = {&bulk};
    registerMessages(table, 1);
    EXPECT_EQ(bulk.getStoredId(), bulkId);
    // Bulk registration also clears the mark, with flags 0, and adds no single-use bit to the
    // kind.
    EXPECT_EQ(getMessageFlags(bulkId), 0);
    EXPECT_EQ(getMessageKind(bulkId), MESSAGE_KIND_NUMBERED);
}

TEST_F(MessageRegistration, RegistrationFillsTheNativeLocale) {
    Message before{"Known before the native locale"};
    const uint32_t beforeId = before.getId();
    Locale* native = getNativeLocale(u"Built-in");
    // There is one native locale; a later call returns it and ignores the new name.
    EXPECT_EQ(getNativeLocale(u"Other name"), native);
    Message after{"Known after"};
    const uint32_t afterId = after.getId();
    EXPECT_EQ(native->getMessage(afterId)->state, 0);
    EXPECT_EQ(native->getMessage(afterId)->text, u"Known after");
    // A text registered before the native locale existed is not stored as translated there, but
    // reading it still gives the native text. One registered afterwards is stored at once with
    // state 0.
    EXPECT_EQ(native->getMessage(beforeId)->state, LOCALE_MESSAGE_UNTRANSLATED);
    EXPECT_EQ(native->getMessage(beforeId)->text, u"Known before the native locale");
}

TEST_F(MessageRegistration, IdsNeverHandedOutAreBoundsChecked) {
    Locale* native = getNativeLocale(u"Built-in");
    Message text{"Only text"};
    text.getId();
    const uint32_t next = getNextMessageId();
    // The first id past the end, one a little further and the largest value are tried. None may be
    // read out of range or make a table grow, not even through a write.
    for (uint32_t id : {next, next + 5, 0xFFFFFFFFu}) {
        EXPECT_EQ(getNativeText(id), "");
        EXPECT_EQ(getMessageFlags(id), 0);
        EXPECT_EQ(getMessageKind(id), 0);
        EXPECT_EQ(native->getMessage(id)->text, u"");
        EXPECT_EQ(getMessageText(id), u"");
        const std::size_t slots = native->getMessageSlotCount();
        native->setMessage(id, u"ignored");
        EXPECT_EQ(native->getMessageSlotCount(), slots);
    }
}

// In a numbered template each percent sign is followed by a digit or another percent sign. A
// printf template needs complete conversions from a limited set: "%hd" and "%I64d" pass, "%ld" and
// "%-5d" do not. A text without percent signs passes both.
TEST(MessageTemplate, NumberedAndPrintfChecks) {
    struct Case {
        const char* text;
        bool numbered;
        bool printf;
    };
    const Case cases[] = {
        {"", true, true},
        {"No placeholder", true, true},
        {"%1 (%2)", true, false},
        {"%%", true, true},
        {"%123 and %0", true, false},
        {"25% more", false, false},
        {"Ends in %", false, false},
        {"%.1f%%", false, true},
        {"%d of %u", false, true},
        {"%05.2f %I64d %Iu %hd %x %c %s %e %g", false, true},
        {"%ld", false, false},
        {"%5", true, false},
        {"%.", false, false},
        {"%I6d", false, false},
        {"%-5d", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isNumberedTemplate(c.text), c.numbered) << c.text;
        EXPECT_EQ(isPrintfTemplate(c.text), c.printf) << c.text;
    }
}

// Compares the conversions of two texts in order and gives -1 when they agree. Width and precision
// are ignored, so "%d" matches "%5.2d".
TEST(MessageTemplate, PrintfMismatch) {
    struct Case {
        const char16_t* text;
        const char16_t* reference;
        // The position is counted in the reference. A missing conversion gives the reference's
        // length, as in 7 for "%d only", and a wrong one gives the index where it differs. The
        // result is 0 when the first text itself breaks off inside a conversion.
        std::ptrdiff_t index;
    };
    const Case cases[] = {
        {u"No conversion", u"Keine", -1},
        {u"%d items", u"%d Teile", -1},
        {u"%.1f%%", u"%.1f %%", -1},
        {u"%I64d of %s", u"%s: %I64d", 1},
        {u"%d", u"%5.2d", -1},
        {u"%d", u"%s", 1},
        {u"%d and %d", u"%d only", 7},  // the reference has no second conversion
        {u"%d", u"%d and %s", 8},       // an extra conversion: the index after its "%"
        {u"%d", u"%d and %%", -1},      // "%%" is no conversion
        {u"%d", u"%%d", 3},             // "%%" is a percent sign: no conversion at all
        {u"%%%d", u"%%%d", -1},         // nor is it one before a conversion
        {u"100%% of %s", u"%s: 100%%", -1},
        {u"%%%d", u"%%%s", 3},
        {u"Ends in %", u"x", 0},  // the text ends after "%"
        {u"%5", u"%5d", 0},       // the text ends inside a conversion
        {u"%d", u"text %05", 8},  // the reference ends inside a conversion
        {u"%%", u"%", 1},
        {u"%s", u"%I64s", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findPrintfMismatch(c.text, c.reference), c.index)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    }
}

using MessageConcurrency = LocaleStateTest;

// Eight threads register and look up the same 10,000 texts in different orders,
// while records shared by all of them register on first use.
TEST_F(MessageConcurrency, EightThreadsGetDenseUniqueIds) {
    // The threads read native texts and current texts, so both locales must be in place before
    // they start.
    setCurrentLocale(getNativeLocale(u"Built-in"));
    constexpr int THREADS = 8;
    constexpr int TEXTS = 10000;
    const uint32_t first = getNextMessageId();
    std::vector<std::string> texts;
    for (int i = 0; i < TEXTS; ++i) {
        texts.push_back("Text number " + std::to_string(i));
    }
    Message shared[] = {"Shared one", "Shared two", "Shared one"};
    // Each thread writes only to its own row, so the results need no lock. The mismatch counter is
    // shared and therefore atomic.
    std::vector<std::vector<uint32_t>> ids(THREADS, std::vector<uint32_t>(TEXTS));
    std::vector<std::vector<uint32_t>> sharedIds(THREADS, std::vector<uint32_t>(3));
    std::atomic<int> wrong{0};

    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        // The thread number is captured by value because the loop goes on changing it; the rest is
        // shared by reference and outlives the threads.
        threads.emplace_back([&, t] {
            for (int k = 0; k < TEXTS; ++k) {
                // Each thread starts 1250 texts after the one before it and wraps around: thread 3
                // begins at text 3750. New texts are thus registered from several places at once.
                const int i = (k + t * (TEXTS / THREADS)) % TEXTS;
                // Even texts are registered directly and odd ones looked up first, which mixes
                // readers with writers. Another thread may register the text between a failed
                // lookup and the call below; both must still get the same id.
                const uint32_t id = (i % 2 == 0) ? registerFileMessage(texts[i]) : findMessageId(texts[i]);
                if (id == 0) {
                    // Not registered yet by another thread: register it here.
                    ids[t][i] = registerFileMessage(texts[i]);
                } else {
                    ids[t][i] = id;
                }
                // An id must lead to its text as soon as any thread can see it.
                if (getNativeText(ids[t][i]) != texts[i]) {
                    ++wrong;
                }
                // The texts are plain ASCII, so the narrow and wide lengths are equal.
                if (k % 101 == 0 && getMessageText(ids[t][i]).size() != texts[i].size()) {
                    ++wrong;
                }
                // The shared records are asked ten times per thread, so the first use of each one
                // is contended and later uses read the stored id.
                if (k % 1000 == 0) {
                    for (int s = 0; s < 3; ++s) {
                        sharedIds[t][s] = shared[s].getId();
                    }
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        // The rows may be read only after the threads have ended.
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);

    std::vector<uint32_t> all(ids[0]);
    for (int t = 1; t < THREADS; ++t) {
        EXPECT_EQ(ids[t], ids[0]) << "thread " << t;
        EXPECT_EQ(sharedIds[t], sharedIds[0]);
    }
    EXPECT_EQ(sharedIds[0][0], sharedIds[0][2]);
    EXPECT_NE(sharedIds[0][0], sharedIds[0][1]);
    // The list now holds 10002 ids: the 10000 texts and the two distinct shared ones.
    all.push_back(sharedIds[0][0]);
    all.push_back(sharedIds[0][1]);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "ids are unique";
    EXPECT_EQ(all.front(), first);
    // With no duplicates, the first id at the front and first + 10001 at the back, 10002 ids leave
    // no gap. A race that wasted an id would push the last one higher.
    EXPECT_EQ(all.back(), first + TEXTS + 1) << "ids are dense";
    EXPECT_EQ(getNextMessageId(), first + TEXTS + 2);
}

}  // namespace
