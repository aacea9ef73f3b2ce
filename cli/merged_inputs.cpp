#include "cli/merged_inputs.h"

namespace tonquill {

// One input of the system; it delivers on the system's input thread.
class MergedInputs::Input final : public boardload::MidiInputSink {
public:
    Input(MergedInputs& merged, unsigned inputIndex) : owner(merged), index(inputIndex) {}

    bool open(boardload::MidiSystem& system) {
        port = system.openInput(index, *this);
        return port != nullptr;
    }
    // Under the owner's lock.
    void startAnew() { collector = boardload::IdentityCollector(boardload::LinkKind::Midi); }

    // As the link's ring takes them: a short message as its status byte alone.
    void onShortMessage(std::uint32_t packed) override {
        const std::lock_guard held(owner.lock);
        if (owner.listener == nullptr) {
            return;
        }
        note(static_cast<std::uint8_t>(packed & 0xFF));
        owner.listener->onShortMessage(packed);
    }
    void onLongMessage(const std::uint8_t* bytes, std::size_t count) override {
        const std::lock_guard held(owner.lock);
        if (owner.listener == nullptr) {
            return;
        }
        for (std::size_t i = 0; i < count; ++i) {
            note(bytes[i]);
        }
        owner.listener->onLongMessage(bytes, count);
    }

private:
    // Noted before the listener has the bytes, so that the input is known once the link's wait
    // has taken the reply.
    void note(std::uint8_t byte) {
        if (collector.feed(byte) && !owner.answered) {
            owner.answered = index;
        }
    }

    MergedInputs& owner;
    unsigned index;
    boardload::IdentityCollector collector{boardload::LinkKind::Midi};
    std::unique_ptr<boardload::MidiInputPort> port; // last: it stops delivering first
};

class MergedInputs::Listening final : public boardload::MidiInputPort {
public:
    explicit Listening(MergedInputs& merged) : owner(merged) {}
    ~Listening() override { owner.stopListening(); }

private:
    MergedInputs& owner;
};

MergedInputs::MergedInputs(boardload::MidiSystem& system, const std::vector<unsigned>& inputs)
    : machine(system) {
    for (const unsigned index : inputs) {
        auto input = std::make_unique<Input>(*this, index);
        if (input->open(system)) {
            opened.push_back(std::move(input));
        } else {
            failed.push_back(index);
        }
    }
}

MergedInputs::~MergedInputs() = default;

std::optional<unsigned> MergedInputs::firstToAnswer() const {
    const std::lock_guard held(lock);
    return answered;
}

std::string MergedInputs::inputName(unsigned index) {
    return index == 0 ? "every MIDI input" : std::string();
}

std::unique_ptr<boardload::MidiInputPort> MergedInputs::openInput(unsigned index,
                                                                  boardload::MidiInputSink& sink) {
    const std::lock_guard held(lock);
    if (index != 0 || opened.empty() || listener != nullptr) {
        return nullptr;
    }
    listener = &sink;
    answered.reset();
    for (const std::unique_ptr<Input>& input : opened) {
        input->startAnew();
    }
    return std::make_unique<Listening>(*this);
}

void MergedInputs::stopListening() {
    const std::lock_guard held(lock);
    listener = nullptr;
}

} // namespace tonquill
