#pragma once
// Several MIDI inputs of a system heard as one, for `identify --scan`: a board answers on
// whatever input it is wired to, whatever the names say. The inputs are opened once and stay
// open; what any of them delivers goes, one message at a time, to the one sink that listens (a
// link's ring, whose wait and reply collection stay the loader's own), and beside it through an
// identity collector of that input's own, so that once the link has taken a reply it is known
// on which input the reply came.

#include "boardload/link.h"
#include "boardload/protocol.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tonquill {

// A MidiSystem with the other system's outputs and one input, index 0: every input of the other
// system that opened, heard as one.
class MergedInputs final : public boardload::MidiSystem {
public:
    // Opens each of these inputs of the system (by index in its last listing).
    MergedInputs(boardload::MidiSystem& system, const std::vector<unsigned>& inputs);
    ~MergedInputs() override;
    MergedInputs(const MergedInputs&) = delete;
    MergedInputs& operator=(const MergedInputs&) = delete;

    // The inputs that did not open, and whether any did.
    const std::vector<unsigned>& unopened() const { return failed; }
    bool anyOpen() const { return !opened.empty(); }

    // The input on which the first valid identity reply came while the last listener listened.
    std::optional<unsigned> firstToAnswer() const;

    unsigned outputCount() override { return machine.outputCount(); }
    unsigned inputCount() override { return 1; }
    std::string outputName(unsigned index) override { return machine.outputName(index); }
    std::string inputName(unsigned index) override;
    std::unique_ptr<boardload::MidiOutputPort> openOutput(unsigned index) override {
        return machine.openOutput(index);
    }
    // The listener: from now until the port goes, what the inputs deliver reaches sink, and the
    // notes of the replies start anew. One listener at a time; null when no input opened.
    std::unique_ptr<boardload::MidiInputPort> openInput(unsigned index,
                                                        boardload::MidiInputSink& sink) override;

private:
    class Input;
    class Listening;
    void stopListening();

    boardload::MidiSystem& machine;
    // Held by the inputs' threads while they deliver.
    mutable std::mutex lock;
    boardload::MidiInputSink* listener = nullptr;
    std::optional<unsigned> answered;
    std::vector<unsigned> failed;
    // Last: the inputs stop before what they deliver to goes.
    std::vector<std::unique_ptr<Input>> opened;
};

} // namespace tonquill
