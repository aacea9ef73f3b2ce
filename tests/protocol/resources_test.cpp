/*
 * Compares the program's constant tables, its strings and its dialog templates, with expected
 * values written out here. A string is reached in two ways, by name through text() and by number
 * through stringTable(), and the tests hold both ways to the same words. A dialog is looked up by
 * id and then searched for a control by id; the layout checks pass the rectangles found to two
 * small helpers, inside and overlap. The tables are only read and the tests share no state, so
 * they can run in any order.
 */
#include "boardload/resources.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace boardload {
namespace {

// Each name keeps its number in the table and its text byte for byte.
TEST(StringTableTest, TextsByNameKeepTheirNumbers) {
    struct Case {
        Text name;
        unsigned number;
        const char* text;
    };
    // A sample of the table, not the whole of it; the size and order checks at the end cover the
    // remaining entries.
    const Case cases[] = {
        {Text::AboutMenuEntry, 101, "&About Tonquill Loader  ..."},
        {Text::InterfaceNotOpened, 114,
         "Unable to open specified communication device.\nTry an other one."},
        {Text::IdentityDetails, 141,
         "\nCode= 0x%02X - Device= 0x%02X - Model= 0x%02X\nFirmware version= %s (0x%08X)"},
        {Text::NoBoardRestartIt, 177,
         "No board detected. Press 'Refresh'.\nIf still not found, please "
         "restart the board: unplug/plug the USB cable.\n"},
        {Text::Version, 231, "0.9.1"},
    };
    const auto table = stringTable();
    // Searches by number without relying on the table being sorted, and returns end() for a number
    // that has no entry.
    const auto numbered = [&](unsigned number) {
        return std::find_if(table.begin(), table.end(),
                            [number](const StringEntry& e) { return e.id == number; });
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(c.name), c.text) << c.number;
        EXPECT_EQ(static_cast<unsigned>(c.name), c.number);
        // Must stop the test on failure, since the next line dereferences the iterator.
        ASSERT_NE(numbered(c.number), table.end()) << c.number;
        EXPECT_STREQ(numbered(c.number)->text, c.text);
    }
    // 103 lies in a gap between used numbers, so a lookup has to come back empty and not with a
    // neighbour.
    EXPECT_EQ(numbered(103), table.end());
    EXPECT_EQ(numbered(0), table.end());
    EXPECT_EQ(table.size(), 47u);
    // Starts at 1 because each entry is compared with the one before it. The comparison is strict,
    // so a number used twice fails as well as one out of order.
    for (std::size_t i = 1; i < table.size(); ++i)
        EXPECT_LT(table[i - 1].id, table[i].id);
}

// The procedures' texts have no number of their own; their names reach them all the same.
TEST(StringTableTest, UnnumberedTextsAreFoundByName) {
    // AbortUpdateQuestion is the lower bound of the names without a number. A table id at or above
    // it could be mistaken for one of those names.
    for (const StringEntry& entry : stringTable())
        EXPECT_LT(entry.id, static_cast<unsigned>(Text::AbortUpdateQuestion));
    EXPECT_EQ(text(Text::AbortUpdateQuestion), "Abort update process ?");
    EXPECT_EQ(text(Text::SwitchToFlashQuestion),
              "This product was registered with flash memory.\nSwitch to flash memory ?");
}

// Shared edges count as inside: a control that ends at 242 fits a dialog 242 wide. Both rectangles
// must be measured from the same origin.
bool inside(const DialogRect& inner, const DialogRect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// Strict comparisons, so rectangles that merely touch do not overlap: one from 0 with width 10 and
// one starting at 10 give 10 < 10, which is false.
bool overlap(const DialogRect& a, const DialogRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

TEST(DialogTemplateTest, EveryDialogHasItsControlsOnce) {
    // Dialog id mapped to the control ids it must hold. The lists are turned into sets before
    // comparing, so their order is of no importance.
    const std::map<int, std::vector<int>> expected = {
        {100, {1, 1013, 1014, 1015, 1023, 1026, 1027}},
        {102,
         {1, 1000, 1001, 1002, 1008, 1009, 1010, 1011, 1012, 1016, 1017, 1018, 1021, 1022, 1023,
          1025, 1028, 1029, 1034}},
        {140, {1, 2, 1023, 1030, 1031, 1032, 1033}},
    };
    for (const auto& [dialogId, ids] : expected) {
        const DialogTemplate* dialog = findDialogTemplate(dialogId);
        ASSERT_NE(dialog, nullptr);
        std::set<int> seen;
        for (const ControlTemplate& control : dialog->controls) {
            // Controls without an id may occur several times, so they take no part in the
            // duplicate check, nor in the bounds check below.
            if (control.id == IdNone)
                continue;
            // insert reports false in second when the id is already in the set, which is how a
            // duplicate shows.
            EXPECT_TRUE(seen.insert(control.id).second) << dialogId << ": " << control.id;
            // Control positions count from the dialog's own corner, hence the outer rectangle at
            // 0, 0.
            EXPECT_TRUE(inside(control.rect, {0, 0, dialog->width, dialog->height}))
                << dialogId << ": " << control.id;
        }
        // Comparing whole sets catches a missing control and an unexpected one alike.
        EXPECT_EQ(seen, std::set<int>(ids.begin(), ids.end())) << dialogId;
    }
    EXPECT_EQ(findDialogTemplate(101), nullptr);
}

TEST(DialogTemplateTest, LoaderWindowLooksAsDescribed) {
    const DialogTemplate& loader = *findDialogTemplate(IdLoaderDialog);
    EXPECT_STREQ(loader.caption, "Quendal Tonquill Loader");
    EXPECT_EQ(loader.width, 242);
    EXPECT_EQ(loader.height, 214);
    const ControlTemplate* exit = findControl(loader, 1);
    ASSERT_NE(exit, nullptr);
    EXPECT_STREQ(exit->text, "Exit");
    // Masking first and comparing with the flag asks whether this style is set while leaving the
    // other style bits free.
    EXPECT_EQ(findControl(loader, 1029)->style & StyleHidden, StyleHidden);
    EXPECT_EQ(findControl(loader, 1025)->kind, ControlKind::DefaultButton);
    EXPECT_EQ(findControl(loader, 1002)->style & StyleSorted, StyleSorted);
}

// The serial radio button sits in the interface group without covering any other control.
TEST(DialogTemplateTest, SerialButtonHasAFreePlaceInTheInterfaceGroup) {
    const DialogTemplate& loader = *findDialogTemplate(IdLoaderDialog);
    const ControlTemplate& serial = *findControl(loader, 1001);
    EXPECT_EQ(serial.kind, ControlKind::RadioButton);
    EXPECT_STREQ(serial.text, "Serial port");
    // Takes the first control as the interface group, so that group box has to stay at the head of
    // the template's list.
    EXPECT_TRUE(inside(serial.rect, loader.controls[0].rect));
    for (const ControlTemplate& other : loader.controls) {
        // The button would overlap itself, and a group box surrounds its controls by design;
        // neither counts as covering.
        if (other.id == 1001 || other.kind == ControlKind::GroupBox)
            continue;
        // A drop-down list's height includes its opened list; it covers one line when closed.
        DialogRect shown = other.rect;
        if (other.kind == ControlKind::DropDownList)
            shown.height = 12;
        EXPECT_FALSE(overlap(serial.rect, shown)) << other.id;
    }
}

} // namespace
} // namespace boardload
