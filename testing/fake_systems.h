#pragma once
// Test doubles of the systems under BoardLink: MIDI devices and serial ports that record what is
// sent and deliver what a test queues, and a dialog host that records message boxes.

#include "boardload/link.h"
#include "boardload/template_host.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace boardload::test {

using Bytes = std::vector<std::uint8_t>;

class FakeMidiSystem final : public MidiSystem {
public:
    std::vector<std::string> outputs;
    std::vector<std::string> inputs;
    std::set<unsigned> busyOutputs;
    std::set<unsigned> busyInputs;
    bool sendsFail = false;

    // What happened, in order: "open out 2", "close in 3", ...
    std::vector<std::string> events;
    std::vector<Bytes> sentLong;
    std::vector<std::uint32_t> sentShort;
    // Called for each long message sent, to let a test answer it.
    std::function<void(const Bytes&)> onLong;

    // Delivers a system exclusive message / a short message to the open input.
    void deliverLong(const Bytes& bytes);
    void deliverShort(std::uint32_t packed);
    bool inputOpen() const { return sink != nullptr; }

    unsigned outputCount() override { return static_cast<unsigned>(outputs.size()); }
    unsigned inputCount() override { return static_cast<unsigned>(inputs.size()); }
    std::string outputName(unsigned index) override;
    std::string inputName(unsigned index) override;
    std::unique_ptr<MidiOutputPort> openOutput(unsigned index) override;
    std::unique_ptr<MidiInputPort> openInput(unsigned index, MidiInputSink& inputSink) override;

private:
    friend class FakeMidiOutput;
    friend class FakeMidiInput;
    MidiInputSink* sink = nullptr;
};

struct FakeSerialPortState {
    bool exists = true;
    bool failConfigure = false;
    bool isOpen = false;
    std::vector<SerialSpeed> configured;
    Bytes written;
    std::deque<std::uint8_t> incoming;
    int drains = 0;
};

class FakeSerialSystem final : public SerialSystem {
public:
    std::map<unsigned, FakeSerialPortState> ports;
    std::vector<std::string> events;
    // Called for each write, to let a test answer it.
    std::function<void(unsigned port, const Bytes&)> onWrite;

    std::unique_ptr<SerialPort> open(unsigned portNumber) override;
};

// Message boxes are recorded and answered from a queue (Ok when it is empty). A link has no
// dialog of its own: no controls are opened on this host.
class RecordingHost final : public TemplateHost {
public:
    struct Box {
        std::string text;
        std::string caption;
        MessageButtons buttons;
        MessageIcon icon;
    };
    std::vector<Box> boxes;
    std::deque<MessageResult> answers;

    void focusControl(int) override {}
    void focusDialog() override {}
    MessageResult messageBox(const std::string& text, const std::string& caption,
                             MessageButtons buttons, MessageIcon icon) override;
    std::optional<std::string> fileDialog(const FileDialogRequest&) override { return {}; }
    int runModal(Dialog&) override { return IdCancel; }
    void endDialog(int) override {}
    PendingMessage takeOneMessage() override { return PendingMessage::None; }
};

} // namespace boardload::test
