#pragma once
// A loader window over recording MIDI devices, opened on a scripted host in virtual time: the
// owner the tools hang off.

#include "boardload/disk_files.h"
#include "boardload/loader_dialog.h"
#include "testing/fake_systems.h"
#include "testing/scripted_host.h"

#include <gtest/gtest.h>
#include <memory>

namespace boardload {

class WindowFixture : public ::testing::Test {
protected:
    WindowFixture() {
        midi.outputs = {"Q6S USB MIDI"};
        midi.inputs = {"Q6S USB MIDI"};
    }

    // Opens the window; its start detects the board once.
    LoaderDialog& openWindow() {
        window = std::make_unique<LoaderDialog>(systems, files);
        host.open(*window);
        midi.sentLong.clear();
        midi.sentShort.clear();
        midi.events.clear();
        return *window;
    }

    SimulatedClock clock;
    test::FakeMidiSystem midi;
    test::FakeSerialSystem serial;
    testing::ScriptedHost host;
    LinkSystems systems{midi, serial, clock, &host};
    DiskFileStore files;
    std::unique_ptr<LoaderDialog> window;
};

} // namespace boardload
