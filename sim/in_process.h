#pragma once
// The simulated board behind the loader's own interfaces, in the same process: InProcessMidi is
// a MidiSystem whose device "Tonquill Sim USB MIDI" (index 0, output and input) leads to the
// board, InProcessSerial a SerialSystem whose port COM1 does. Bytes travel through the Timeline:
// with a VirtualTimeline they are delivered while the loader polls the SimulatedClock, on the
// polling thread; with a RealTimeline, while it polls that clock in real time.
//
// Ports must not outlive the system that opened them; the board must outlive both.

#include "boardload/link.h"
#include "sim/board.h"
#include "sim/link_speed.h"
#include "sim/timeline.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace sim {

class InProcessMidi final : public boardload::MidiSystem {
public:
    static constexpr const char* BoardDeviceName = "Tonquill Sim USB MIDI";

    InProcessMidi(SimBoard& board, Timeline& timeline, LinkSpeed speed = {});
    ~InProcessMidi() override;

    // Further devices with nothing behind them, listed after the board's.
    void addOtherOutput(const std::string& name) { otherOutputs.push_back(name); }
    void addOtherInput(const std::string& name) { otherInputs.push_back(name); }
    // Unplugged, the board's devices vanish from the lists, and ports open on them send nothing
    // and hear nothing, as when its USB cable is pulled; they stay dead when it is plugged in
    // again, and new ones must be opened.
    void setPluggedIn(bool plugged);

    unsigned outputCount() override;
    unsigned inputCount() override;
    std::string outputName(unsigned index) override;
    std::string inputName(unsigned index) override;
    std::unique_ptr<boardload::MidiOutputPort> openOutput(unsigned index) override;
    std::unique_ptr<boardload::MidiInputPort> openInput(unsigned index,
                                                        boardload::MidiInputSink& sink) override;

private:
    class OutputPort;
    class InputPort;
    class TowardsLoader final : public BoardOutput {
    public:
        explicit TowardsLoader(InProcessMidi& system) : midi(system) {}
        void send(std::vector<std::uint8_t> message) override;

    private:
        InProcessMidi& midi;
    };

    std::vector<std::string> names(const std::vector<std::string>& others) const;
    bool sendToBoard(std::vector<std::uint8_t> bytes);
    void deliver(const std::vector<std::uint8_t>& message);

    Timeline& timeline;
    LinkSpeed linkSpeed;
    TowardsLoader towardsLoader{*this};
    BoardConnection connection;
    Wire toBoard;
    Wire fromBoard;
    std::vector<std::string> otherOutputs;
    std::vector<std::string> otherInputs;
    boardload::MidiInputSink* sink = nullptr; // the open input of the board's device
    bool pluggedIn = true;
    unsigned plugGeneration = 0; // counts the unplugs
    EventScope scope;
};

class InProcessSerial final : public boardload::SerialSystem {
public:
    // With paceAtLineRate the bytes take the time of the configured baud rate.
    InProcessSerial(SimBoard& board, Timeline& timeline, unsigned portNumber = 1,
                    bool paceAtLineRate = false);
    ~InProcessSerial() override;

    // Null for another number, or while the port is open already.
    std::unique_ptr<boardload::SerialPort> open(unsigned portNumber) override;
    unsigned portNumber() const { return number; }
    // The speed the loader configured last.
    boardload::SerialSpeed lineSpeed() const { return speed; }

private:
    class Port;
    class TowardsLoader final : public BoardOutput {
    public:
        explicit TowardsLoader(InProcessSerial& system) : serial(system) {}
        void send(std::vector<std::uint8_t> message) override;

    private:
        InProcessSerial& serial;
    };

    LinkSpeed pace() const;

    Timeline& timeline;
    unsigned number;
    bool paced;
    TowardsLoader towardsLoader{*this};
    BoardConnection connection;
    Wire toBoard;
    Wire fromBoard;
    std::deque<std::uint8_t> received; // arrived, not yet read by the loader
    boardload::SerialSpeed speed = boardload::SerialSpeed::Baud38400;
    bool portOpen = false;
    EventScope scope;
};

} // namespace sim
