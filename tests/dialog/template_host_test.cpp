// The host part every face shares: the user's input routed to the dialog by the template's
// rules, and the face told of each control that changed.

#include "boardload/resources.h"
#include "testing/recording_dialog.h"
#include "testing/scripted_host.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace boardload {
namespace {

using testing::RecordingDialog;

// Notes the controls it is told of, as a face that draws them would redraw them.
class DrawingHost final : public testing::ScriptedHost {
public:
    std::vector<int> redrawn;

protected:
    void controlChanged(int id) override { redrawn.push_back(id); }
};

struct InputCase {
    const char* name;
    // What the dialog asks for as it initialises.
    std::function<void(DialogHost&)> setUp;
    std::function<void(TemplateHost&)> input;
    std::vector<std::string> calls;
    std::optional<int> ended;
};

void PrintTo(const InputCase& inputCase, std::ostream* out) {
    *out << inputCase.name;
}

class RoutedInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(RoutedInput, ReachesTheHandlerTheTemplateGivesIt) {
    const InputCase& c = GetParam();
    RecordingDialog dialog(IdLoaderDialog);
    dialog.onInit = c.setUp;
    testing::ScriptedHost host;
    host.open(dialog);
    host.comboAdd(1016, "first");
    host.comboAdd(1016, "second");
    dialog.calls.clear();
    c.input(host);
    EXPECT_EQ(dialog.calls, c.calls);
    EXPECT_EQ(host.endResult(), c.ended);
}

void offerMenu(DialogHost& host) {
    host.appendSystemMenuEntry(0x10, text(Text::AboutMenuEntry));
    host.appendSystemMenuEntry(0x20, "Second");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoutedInput,
    ::testing::Values(
        InputCase{"OkExchangesAndEnds", {}, [](TemplateHost& h) { h.click(IdOk); }, {"ok"}, IdOk},
        InputCase{
            "CancelByItsId", {}, [](TemplateHost& h) { h.click(IdCancel); }, {"cancel"}, IdCancel},
        InputCase{
            "EscapeOrTheCloseBox", {}, [](TemplateHost& h) { h.cancel(); }, {"cancel"}, IdCancel},
        InputCase{"AnyOtherClickIsACommand",
                  {},
                  [](TemplateHost& h) {
                      h.click(1008);
                      h.click(1022); // a label that reports clicks
                  },
                  {"click 1008", "click 1022"},
                  std::nullopt},
        InputCase{"AChoiceSelectsAndTells",
                  {},
                  [](TemplateHost& h) {
                      h.choose(1016, 1);
                      EXPECT_EQ(h.comboSelection(1016), 1);
                  },
                  {"select 1016"},
                  std::nullopt},
        InputCase{"TypingRunsNoHandler",
                  {},
                  [](TemplateHost& h) {
                      h.type(1011, "0x100");
                      EXPECT_EQ(h.controlText(1011), "0x100");
                  },
                  {},
                  std::nullopt},
        InputCase{"APressOnTheSurface",
                  {},
                  [](TemplateHost& h) { h.pressBackground(); },
                  {"background"},
                  std::nullopt},
        InputCase{"DropsOnlyWhenTheDialogTakesThem",
                  {},
                  [](TemplateHost& h) { h.drop({"/tmp/a.tqp"}); },
                  {},
                  std::nullopt},
        InputCase{"ADropTaken",
                  [](DialogHost& h) { h.acceptDroppedFiles(true); },
                  [](TemplateHost& h) {
                      h.drop({"/tmp/a.tqp", "/tmp/b.tqp"});
                  },
                  {"drop /tmp/a.tqp"},
                  std::nullopt},
        InputCase{"MenuEntriesOnlyThoseOffered",
                  offerMenu,
                  [](TemplateHost& h) {
                      h.chooseSystemMenuEntry(0x20);
                      h.chooseSystemMenuEntry(0x30);
                  },
                  {"system 32"},
                  std::nullopt},
        InputCase{"TheHelpKeyChoosesTheFirstEntry",
                  offerMenu,
                  [](TemplateHost& h) { EXPECT_TRUE(h.pressHelpKey()); },
                  {"system 16"},
                  std::nullopt},
        InputCase{"TheHelpKeyWithoutAMenu",
                  {},
                  [](TemplateHost& h) { EXPECT_FALSE(h.pressHelpKey()); },
                  {},
                  std::nullopt}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(RoutedInput, OkRefusedByTheDialogKeepsItOpen) {
    RecordingDialog dialog(IdAboutDialog);
    dialog.acceptOk = false;
    testing::ScriptedHost host;
    host.open(dialog);
    host.click(IdOk);
    EXPECT_EQ(host.endResult(), std::nullopt);
}

TEST(RoutedInput, AClickedRadioButtonTakesTheMarkBeforeTheDialogHearsOfIt) {
    RecordingDialog dialog(IdLoaderDialog);
    testing::ScriptedHost host;
    host.open(dialog);
    host.setChecked(1000, true);
    bool checkedWhenTold = false;
    dialog.onCommand = [&](int) { checkedWhenTold = host.isChecked(1001); };
    host.click(1001);
    EXPECT_TRUE(checkedWhenTold);
    EXPECT_FALSE(host.isChecked(1000));
}

TEST(ControlChanges, TheFaceIsToldOfEachChangeOfItsDialogsControls) {
    RecordingDialog dialog(IdLoaderDialog);
    dialog.onInit = [](DialogHost& host) { host.setControlText(1021, "ready"); };
    DrawingHost host;
    host.open(dialog);
    host.setControlText(1021, "ready"); // unchanged
    host.setChecked(1000, true);
    host.click(1001);
    host.showControl(1009, true);
    EXPECT_EQ(host.redrawn, (std::vector<int>{1021, 1000, 1000, 1001, 1009}));
}

} // namespace
} // namespace boardload
