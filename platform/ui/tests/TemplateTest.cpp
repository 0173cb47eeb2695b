// Reading dialog templates and the rules the checker holds them to.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/dialogs/DialogTemplate.h"
#include "platform/ui/dialogs/TemplateCheck.h"

namespace {

using namespace platform::ui;

TEST(DialogTemplateTest, ReadsHeaderAndControlsInOrder) {
    const DialogTemplateParse parse = parseDialogTemplates(
        "// comment\n"
        "DIALOG \"qor.dialog.t\", 12\n"
        "SIZE 1, 2, 30, 0x28\n"
        "CAPTION \"Say \"\"hi\"\"\\n\"\n"
        "FONT 9, \"Tahoma\"\n"
        "STYLE WS_POPUP | WS_CAPTION\n"
        "CONTROL \"&Depth \xc3\xa9:\", -1, \"Static\", SS_RIGHT, 1, 2, 3, 4\n"
        "CONTROL \"\", 7, \"Edit\", NOT WS_VISIBLE | WS_TABSTOP | 0x4, -5, 6, 7, 8, WS_EX_CLIENTEDGE\n"
        "DIALOG 13\n",
        "t.dlg");
    ASSERT_EQ(parse.error, "");
    ASSERT_EQ(parse.dialogs.size(), 2u);
    const DialogTemplate& d = parse.dialogs[0];
    EXPECT_EQ(d.name, u"qor.dialog.t");
    EXPECT_EQ(d.id, 12u);
    EXPECT_EQ(d.cx, 30);
    // Sizes may be decimal or hexadecimal: 0x28 is 2 * 16 + 8 = 40.
    EXPECT_EQ(d.cy, 40);
    // Inside a quoted text a doubled quote stands for one quote, and backslash n becomes a real
    // line break.
    EXPECT_EQ(d.caption, u"Say \"hi\"\n");
    EXPECT_EQ(d.fontSize, 9);
    EXPECT_EQ(d.fontName, u"Tahoma");
    EXPECT_EQ(d.style, WS_POPUP | WS_CAPTION);
    ASSERT_EQ(d.controls.size(), 2u);
    // The two bytes C3 A9 are UTF-8 for U+00E9, so the parser must decode the text into a single
    // UTF-16 unit and not copy it byte by byte.
    EXPECT_EQ(d.controls[0].text, u"&Depth \u00e9:");
    EXPECT_EQ(d.controls[0].id, -1);
    // The source gives only SS_RIGHT; WS_CHILD and WS_VISIBLE are added by the parser to a
    // control's style.
    EXPECT_EQ(d.controls[0].style, WS_CHILD | WS_VISIBLE | SS_RIGHT);
    EXPECT_EQ(d.controls[0].line, 7);
    // Names and plain numbers mix in one style: the 0x4 in the source is what shows up here as
    // ES_MULTILINE.
    EXPECT_EQ(d.controls[1].style, WS_CHILD | WS_TABSTOP | ES_MULTILINE);  // NOT clears the default
    EXPECT_EQ(d.controls[1].x, -5);
    // The extended style is an optional last field; the first control leaves it out and still
    // reads.
    EXPECT_EQ(d.controls[1].exStyle, WS_EX_CLIENTEDGE);
    // A DIALOG line may carry a bare number in place of a name. The number becomes the id and the
    // name stays empty.
    EXPECT_EQ(parse.dialogs[1].id, 13u);
    EXPECT_TRUE(parse.dialogs[1].name.empty());
}

// Error texts are compared whole, so the file name, the line counted from 1 and the wording are
// all part of what the parser promises.
TEST(DialogTemplateTest, FaultsNameTheLineAndKeepEarlierDialogs) {
    // In the fourth case the quote after x is left out, so the text runs on to the quote before
    // Edit and reads as "x, 1, ". What follows is Edit and not a comma, hence the comma message
    // and not the one about an unclosed text.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"SIZE 0, 0, 1, 1", "t.dlg:1: a DIALOG line must come first"},
        {"DIALOG \"a\"\nSTYLE WS_POPUP | WS_NOSUCH", "t.dlg:2: unknown style WS_NOSUCH"},
        {"DIALOG \"a\"\nCONTROL \"x\", 1, \"Edit\", 0, 1, 2, 3", "t.dlg:2: a comma is missing"},
        {"DIALOG \"a\"\nCONTROL \"x, 1, \"Edit\", 0, 1, 2, 3, 4", "t.dlg:2: a comma is missing"},
        {"DIALOG \"a\"\nCONTROL \"x\", 70000, \"Edit\", 0, 1, 2, 3, 4",
         "t.dlg:2: a number is expected for the control's id (-1 to 65535)"},
        {"DIALOG \"a\"\nCONTROL \"x\", 1, \"\", 0, 1, 2, 3, 4", "t.dlg:2: a control's class is empty"},
        {"DIALOG \"a\"\nSIZE 0, 0, 1, 1 extra", "t.dlg:2: unexpected text at the end of the line"},
        {"DIALOG \"a\"\nCAPTION \"open", "t.dlg:2: a quoted text is not closed"},
        {"DIALOG \"a\"\nCAPTION \"\xff\"", "t.dlg:2: a text is not UTF-8"},
        {"DIALOG \"a\"\nBUTTON", "t.dlg:2: unknown keyword BUTTON"},
        {"DIALOG \"\"", "t.dlg:1: a dialog's name is empty"},
    };
    for (const auto& c : cases) {
        const DialogTemplateParse parse = parseDialogTemplates(c.text, "t.dlg");
        EXPECT_EQ(parse.error, c.error) << c.text;
        // A dialog with a fault in it is not returned, even when its own DIALOG line was read
        // without trouble.
        EXPECT_TRUE(parse.dialogs.empty()) << c.text;
    }
    const DialogTemplateParse partly = parseDialogTemplates("DIALOG 1\nDIALOG 2\nSIZE x", "t.dlg");
    ASSERT_EQ(partly.dialogs.size(), 1u);
    EXPECT_EQ(partly.dialogs[0].id, 1u);
}

std::vector<std::string> faultsOf(const char* controls, const std::vector<TemplateBinding>& bindings = {}) {
    const DialogTemplateParse parse = parseDialogTemplates(std::string("DIALOG \"c\"\n") + controls, "c.dlg");
    EXPECT_EQ(parse.error, "");
    // The checker is told by name which widget classes keep their own order; a combo box bound to
    // one of them must not have CBS_SORT.
    const std::string_view sorted[] = {"SortedIntComboWidget"};
    // at(0) throws when the parse gave no dialog, so a broken case fails here and does not read
    // past an empty vector.
    return checkDialogTemplate(parse.dialogs.at(0), bindings, sorted);
}

// Each faulty case must yield exactly one fault, so its controls have to keep all the other rules.
// That is why they are placed apart, at 0, 3, 6 and so on with a width of 1: touching none of
// their siblings, they cannot add an overlap fault.
TEST(TemplateCheckTest, EachRuleNamesItsFault) {
    // In the good pair both edits have top 10, spanning 0 to 20 and 24 to 60, so the left one
    // counts as partner. In the bad pair the tops are 0 and 14, and the first edit no longer does.
    // The aligned up-down spans 50 to 61 and so overlaps its edit by 10 without a fault.
    const struct {
        const char* controls;
        std::vector<TemplateBinding> bindings;
        const char* fault;  // empty: no fault
    } cases[] = {
        {"CONTROL \"&A\", -1, \"Static\", 0, 0, 0, 1, 1\n"
         "CONTROL \"\", 5, \"Edit\", 0, 3, 0, 1, 1\n"
         "CONTROL \"\", 6, \"msctls_updown32\", 0, 6, 0, 1, 1\n"
         "CONTROL \"x\", 7, \"Button\", BS_AUTORADIOBUTTON | WS_GROUP, 9, 0, 1, 1\n"
         "CONTROL \"y\", 8, \"Button\", BS_AUTORADIOBUTTON, 12, 0, 1, 1\n"
         "CONTROL \"\", 9, \"ComboBox\", CBS_DROPDOWNLIST | WS_GROUP, 15, 0, 1, 1\n",
         {{5, "EditWidget"}, {9, "SortedIntComboWidget"}},
         ""},
        {"CONTROL \"\", 5, \"Edit\", 0, 0, 0, 1, 1\nCONTROL \"\", 5, \"Edit\", 0, 3, 0, 1, 1\n",
         {},
         "c.dlg (c):3: id 5 is used twice"},
        {"CONTROL \"\", 5, \"Edit\", 0, 0, 0, 1, 1\n",
         {{6, "EditWidget"}},
         "c.dlg (c): EditWidget binds id 6, which is not there"},
        {"CONTROL \"\", 5, \"Edit\", 0, 0, 0, 1, 1\nCONTROL \"&B\", -1, \"Static\", 0, 3, 0, 1, 1\n",
         {},
         "c.dlg (c):3: label \"&B\" is not just before the control it names"},
        {"CONTROL \"A\", -1, \"Static\", 0, 0, 0, 1, 1\nCONTROL \"\", 6, \"msctls_updown32\", 0, 3, 0, 1, "
         "1\n",
         {},
         "c.dlg (c):3: up-down 6 does not follow an edit"},
        {"CONTROL \"\", 5, \"Edit\", 0, 0, 0, 1, 1\nCONTROL \"\", 6, \"msctls_updown32\", 0, 3, 0, 1, 1\n",
         {},
         "c.dlg (c):3: the edit before up-down 6 has neither a label nor the left field of its pair before "
         "it"},
        // A pair: its label, the percent field at the left, the length field
        // and its spin; an edit above is no such partner.
        {"CONTROL \"&P\", -1, \"Static\", 0, 0, 0, 60, 8\n"
         "CONTROL \"\", 4, \"Edit\", 0, 0, 10, 20, 12\n"
         "CONTROL \"\", 5, \"Edit\", 0, 24, 10, 36, 12\n"
         "CONTROL \"\", 6, \"msctls_updown32\", UDS_ALIGNRIGHT | UDS_AUTOBUDDY, 50, 10, 11, 14\n",
         {},
         ""},
        {"CONTROL \"\", 4, \"Edit\", 0, 0, 0, 20, 12\n"
         "CONTROL \"\", 5, \"Edit\", 0, 24, 14, 36, 12\n"
         "CONTROL \"\", 6, \"msctls_updown32\", UDS_ALIGNRIGHT | UDS_AUTOBUDDY, 50, 14, 11, 14\n",
         {},
         "c.dlg (c):4: the edit before up-down 6 has neither a label nor the left field of its pair before "
         "it"},
        {"CONTROL \"x\", 7, \"Button\", BS_AUTORADIOBUTTON, 0, 0, 1, 1\n",
         {},
         "c.dlg (c):2: radio button 7 starts a group without WS_GROUP"},
        {"CONTROL \"x\", 7, \"Button\", BS_RADIOBUTTON | WS_GROUP, 0, 0, 1, 1\nCONTROL \"\", 8, \"Edit\", 0, "
         "3, 0, 1, 1\n",
         {},
         "c.dlg (c):3: the control after the radio group of 7 does not start a group (WS_GROUP)"},
        {"CONTROL \"\", 9, \"ComboBox\", CBS_DROPDOWNLIST | CBS_SORT, 0, 0, 1, 1\n",
         {{9, "SortedIntComboWidget"}},
         "c.dlg (c):2: combo box 9 sorts, but SortedIntComboWidget keeps its own order"},
        // A control under a sibling declared before it; a group box, a closed
        // drop-down combo box and an up-down aligned to its buddy cover nothing.
        {"CONTROL \"\", 5, \"Edit\", 0, 0, 0, 20, 12\n"
         "CONTROL \"\", 6, \"Edit\", 0, 5, 2, 20, 12\n",
         {},
         "c.dlg (c):3: Edit 6 lies under Edit 5, which covers it"},
        {"CONTROL \"Frame\", -1, \"Button\", BS_GROUPBOX, 0, 0, 100, 60\n"
         "CONTROL \"\", 9, \"ComboBox\", CBS_DROPDOWNLIST, 5, 10, 60, 80\n"
         "CONTROL \"&C\", -1, \"Static\", 0, 5, 30, 60, 8\n"
         "CONTROL \"\", 5, \"Edit\", 0, 5, 40, 60, 12\n"
         "CONTROL \"\", 6, \"msctls_updown32\", UDS_ALIGNRIGHT | UDS_AUTOBUDDY, 55, 40, 11, 14\n",
         {},
         ""},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> faults = faultsOf(c.controls, c.bindings);
        if (std::string(c.fault).empty()) {
            // The streamed message is evaluated only when the expectation fails, so front() is not
            // called on an empty vector.
            EXPECT_TRUE(faults.empty()) << c.controls << faults.front();
        } else {
            // A fatal check, because the next line indexes the first fault. A wrong count ends the
            // test and the cases after it do not run.
            ASSERT_EQ(faults.size(), 1u) << c.controls;
            EXPECT_EQ(faults[0], c.fault);
        }
    }
}

// Every template the build embeds reads and keeps the rules.
TEST(TemplateCheckTest, EmbeddedTemplatesKeepTheRules) {
    // Comparing with an empty vector, and not just asking for emptiness, makes a failure print the
    // faults themselves.
    EXPECT_EQ(dialogTemplateFaults(), std::vector<std::string>{});
    const std::vector<DialogTemplate> all = allDialogTemplates();
    // Without this check an empty set of templates would pass the loop below unnoticed.
    EXPECT_FALSE(all.empty());
    for (const DialogTemplate& dialog : all) {
        EXPECT_EQ(checkDialogTemplate(dialog), std::vector<std::string>{});
    }
}

}  // namespace
