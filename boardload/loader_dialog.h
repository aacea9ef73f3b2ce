#pragma once
// The loader's main window: the interface and device choice, the detected board, the memory
// type, the destination and the file, and the Update. It draws a LoaderSession, which holds the
// procedures and their results: its handlers read the controls into the session's values, call
// it, and show what it shows in the controls.

#include "boardload/control_ids.h"
#include "boardload/device_lists.h"
#include "boardload/dialog.h"
#include "boardload/file.h"
#include "boardload/loader_session.h"
#include "boardload/loader_view.h"

#include <cstdint>
#include <map>
#include <string>

namespace boardload {

class LoaderDialog : public Dialog, private LoaderView {
public:
    // The window reads the files it is given by name from this store: the disks' on a desktop,
    // the page's memory in a browser.
    LoaderDialog(const LinkSystems& systems, FileStore& files);

    bool OnInitDialog() override;
    void OnCommand(int controlId, Notification notification) override;
    void OnFilesDropped(const std::vector<std::string>& paths) override;
    void OnSystemCommand(unsigned commandId) override;

    LoaderSession& session() { return loader; }
    const LoaderSession& session() const { return loader; }

    // ---- Interface and board (loader_dialog.cpp) ----
    bool ComposeLinkSelector();
    bool DetectBoard();
    void RebuildDeviceLists();
    void SetInterfaceControlsEnabled(bool enabled);
    void BrowseForFile();
    void OnMidiInterfaceClicked();
    void OnSerialInterfaceClicked();
    void TestMidiInputOpen();

    // ---- The update and the tools (also about_dialog.cpp, read_back_dialog.cpp) ----
    void OnUpdateButton();
    void RebootBoard();
    void ShowAbout();
    void OpenReadBack();

    // ---- The window's own state ----
    bool interfaceControlsEnabled = true;
    bool keepDeviceChoice = false;
    int midiInIndex = -1;
    int midiOutIndex = -1;
    int comPortIndex = -1;

private:
    // ---- What the session shows, in the controls (loader_dialog_view.cpp) ----
    void showStatus(const std::string& text) override;
    void showBoard(const std::string& description) override;
    void showFileName(const std::string& line) override;
    void showDestination(const std::string& text) override;
    void showMemoryType(std::uint16_t index) override;
    void offerMemoryChoice(bool open) override;
    void showProgress(bool shown) override;
    void setProgressRange(int low, int high) override;
    void setProgressPosition(int position) override;
    void setProgressStep(int step) override;
    void stepProgress() override;
    void phaseChanged(UpdatePhase phase) override;
    void transferRunning(bool running) override;
    bool abortRequested() override;
    void relistDevicesAndDetect(bool keepChoice) override;
    MessageResult ask(const Question& question) override;
    void showLinkFailure(const std::string& text) override;

    // Hands the session what the user set in the controls it reads: the memory type.
    void handOverMemoryType();

    void BuildDeviceLists(bool firstTime);
    // BuildDeviceLists' steps: the serial ports' list; then the interface the window offers and
    // the devices it chooses.
    void fillSerialList(bool keep);
    void chooseInterface(bool firstTime, bool keep);

    LoaderSession loader;
    // The devices the lists show.
    DeviceLists listed;
    // Enable states of the interface controls noted when the transfer disabled them.
    std::map<int, bool> interfaceStatesBeforeBusy;
    // Whether the memory type combo was enabled when the transfer disabled it.
    bool memoryTypeWasEnabled = false;
};

} // namespace boardload
