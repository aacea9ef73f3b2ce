/*
 * Runs the loader's start-up with a callback in place of a real modal window: runLoader prepares
 * the window from the command line, hands it to the callback and turns the callback's result into
 * an exit code. IdOk gives 0 and -1 gives 1.
 */
#include "boardload/control_ids.h"
#include "boardload/startup.h"
#include "tests/loader_tools/window_fixture.h"

namespace boardload {
namespace {

using StartUp = WindowFixture;

TEST_F(StartUp, HandsTheCommandLineToTheWindowAndRunsItOnce) {
    int runs = 0;
    std::string path;
    std::uint32_t address = 1;
    const int exitCode =
        runLoader("\"/media/usb stick/bank.tqb\" 0x80000", systems, files, [&](Dialog& mainWindow) {
            ++runs;
            // A dynamic_cast to a reference throws if the window is not a LoaderDialog, which
            // fails the test. Path and address are copied out here because only the callback is
            // given the window.
            auto& loader = dynamic_cast<LoaderDialog&>(mainWindow);
            path = loader.session().filePath;
            address = loader.session().destinationAddress;
            return IdOk;
        });
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(path, "/media/usb stick/bank.tqb");
    EXPECT_EQ(address, 0x80000u);
}

TEST_F(StartUp, AWindowThatCannotBeShownEndsWithAnError) {
    EXPECT_EQ(runLoader("", systems, files, [](Dialog&) { return -1; }), 1);
}

TEST_F(StartUp, TheWindowOpensShowingTheAddressGiven) {
    std::string shown;
    runLoader("missing.bin 0x4000", systems, files, [&](Dialog& mainWindow) {
        host.open(mainWindow);
        shown = host.controlText(IdDestinationField);
        return IdOk;
    });
    EXPECT_EQ(shown, "0x4000");
}

TEST_F(StartUp, TheWindowOffersItsAboutEntryAndTakesDroppedFiles) {
    openWindow();
    const std::vector<testing::ScriptedHost::MenuEntry> menu{
        {IdAboutCommand, "&About Tonquill Loader  ..."}};
    EXPECT_EQ(host.systemMenu(), menu);
    EXPECT_TRUE(host.takesDroppedFiles());
}

} // namespace
} // namespace boardload
