#include "platform/midi_jack.h"

#include "platform/reply_grace.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>
#include <mutex>
#include <string_view>
#include <thread>

namespace platform::jack {

struct LinkOrder {
    // The full name of the output's order port.
    std::string outputPort;
    // Set by the input in a cycle in which it delivered something, taken by the output.
    std::atomic<bool> delivered{false};
};

using boardload::MidiInputPort;
using boardload::MidiInputSink;
using boardload::MidiOutputPort;

namespace {

// libjack writes to stderr whenever a server cannot be reached, which is the ordinary state of
// a machine without one; our results say what went wrong instead.
void silent(const char*) {}

// A client of ours. libjack frees every client of a server that has gone the next time any
// client is opened, so those are closed first, by us, while their handles still point at them.
class Client {
public:
    Client(const std::string& name, std::string& error) {
        std::lock_guard lock(registry);
        for (Client* other : clients)
            if (other->gone.load())
                other->closeLocked();
        jack_set_error_function(&silent);
        jack_set_info_function(&silent);
        jack_status_t status{};
        client = jack_client_open(name.c_str(), JackNoStartServer, &status);
        if (!client) {
            error = (status & JackServerFailed) != 0 ? "no JACK server is running"
                                                     : "the JACK server refused the client " + name;
            return;
        }
        jack_on_shutdown(client, &Client::shutdown, this);
        clients.push_back(this);
    }
    ~Client() { close(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    jack_client_t* get() const { return client; }
    // Set on the JACK thread when the server has gone.
    const std::atomic<bool>& serverGone() const { return gone; }

    void close() {
        std::lock_guard lock(registry);
        closeLocked();
    }

private:
    static void shutdown(void* user) { static_cast<Client*>(user)->gone.store(true); }

    // Deactivating first takes the client out of the process cycle before its port goes.
    void closeLocked() {
        if (!client)
            return;
        jack_deactivate(client);
        jack_client_close(client);
        client = nullptr;
        clients.erase(std::find(clients.begin(), clients.end(), this));
    }

    static inline std::mutex registry;
    static inline std::vector<Client*> clients;
    jack_client_t* client = nullptr;
    std::atomic<bool> gone{false};
};

struct RingDeleter {
    void operator()(jack_ringbuffer_t* ring) const { jack_ringbuffer_free(ring); }
};
using Ring = std::unique_ptr<jack_ringbuffer_t, RingDeleter>;

// Waits for the process cycle to get somewhere; the server going, or a server that stopped
// calling us, ends the wait.
template <typename Done> bool waitFor(const std::atomic<bool>& gone, Done done) {
    constexpr auto Patience = std::chrono::seconds(2);
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (!done()) {
        if (gone.load() || std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The ports that put a link's input client before its output client in every cycle.
constexpr const char* OrderPortName = "order";

// Messages go through the ring as their length followed by their bytes.
using Length = std::uint32_t;
constexpr std::size_t RingSize = 64 * 1024;

bool wholeMessageIn(jack_ringbuffer_t* ring) {
    Length length = 0;
    return jack_ringbuffer_peek(ring, reinterpret_cast<char*>(&length), sizeof length) ==
               sizeof length &&
           jack_ringbuffer_read_space(ring) >= sizeof length + length;
}

class JackOutputPort final : public MidiOutputPort {
public:
    ~JackOutputPort() override {
        // What was handed over goes out: the ring empties, then one more whole cycle lets the
        // last events reach their readers before the client leaves the cycle.
        unsigned emptied = 0;
        if (active && waitFor(client->serverGone(), [this, &emptied] {
                emptied = cycles.load();
                return jack_ringbuffer_read_space(ring.get()) == 0;
            }))
            waitFor(client->serverGone(), [this, emptied] { return cycles.load() - emptied >= 2; });
        client.reset();
    }

    bool sendLong(const std::uint8_t* bytes, std::size_t count) override {
        if (count == 0 || count > RingSize / 2 || client->serverGone().load())
            return false;
        const std::size_t needed = sizeof(Length) + count;
        if (!waitFor(client->serverGone(),
                     [this, needed] { return jack_ringbuffer_write_space(ring.get()) >= needed; }))
            return false;
        const auto length = static_cast<Length>(count);
        jack_ringbuffer_write(ring.get(), reinterpret_cast<const char*>(&length), sizeof length);
        jack_ringbuffer_write(ring.get(), reinterpret_cast<const char*>(bytes), count);
        return true;
    }

    bool sendShort(std::uint32_t packed) override {
        std::array<std::uint8_t, 3> bytes{};
        const std::size_t count = boardload::unpackShortMessage(packed, bytes);
        return count != 0 && sendLong(bytes.data(), count);
    }

    static std::unique_ptr<MidiOutputPort> open(const std::string& clientName,
                                                const std::string& portName,
                                                const std::string& target, OrderPort* orderPort,
                                                std::string& error) {
        if (orderPort)
            orderPort->reset();
        auto port = std::unique_ptr<JackOutputPort>(new JackOutputPort);
        if (!port->ring)
            return nullptr;
        port->client = std::make_unique<Client>(clientName, error);
        jack_client_t* client = port->client->get();
        if (!client)
            return nullptr;
        port->port = jack_port_register(client, portName.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                        JackPortIsOutput, 0);
        // Without it the link works as well, one cycle slower per answer.
        if (orderPort) {
            if (jack_port_t* order = jack_port_register(
                    client, OrderPortName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0)) {
                port->order = std::make_shared<LinkOrder>();
                port->order->outputPort = jack_port_name(order);
            }
        }
        port->sampleRate = jack_get_sample_rate(client);
        if (!port->port || jack_set_process_callback(client, &process, port.get()) != 0 ||
            jack_activate(client) != 0) {
            error = "cannot make the JACK output " + clientName + ":" + portName;
            return nullptr;
        }
        port->active = true;
        if (orderPort)
            *orderPort = port->order;
        if (!target.empty() && jack_connect(client, jack_port_name(port->port), target.c_str())) {
            error = "cannot connect to " + target;
            return nullptr;
        }
        return port;
    }

private:
    JackOutputPort() : ring(jack_ringbuffer_create(RingSize)) {}

    // On the JACK thread: as many whole messages as the cycle's buffer holds.
    static int process(jack_nframes_t frames, void* user) {
        auto* self = static_cast<JackOutputPort*>(user);
        void* buffer = jack_port_get_buffer(self->port, frames);
        jack_midi_clear_buffer(buffer);
        jack_ringbuffer_t* ring = self->ring.get();
        if (self->order && self->order->delivered.exchange(false)) {
            const auto until =
                std::chrono::steady_clock::now() + replyGrace(frames, self->sampleRate);
            while (!wholeMessageIn(ring) && std::chrono::steady_clock::now() < until) {
            }
        }
        bool wrote = false;
        Length length = 0;
        while (wholeMessageIn(ring)) {
            jack_ringbuffer_peek(ring, reinterpret_cast<char*>(&length), sizeof length);
            jack_midi_data_t* event = jack_midi_event_reserve(buffer, 0, length);
            if (!event && wrote)
                break; // the next cycle has room
            jack_ringbuffer_read_advance(ring, sizeof length);
            if (event)
                jack_ringbuffer_read(ring, reinterpret_cast<char*>(event), length);
            else
                jack_ringbuffer_read_advance(ring, length); // larger than any cycle can carry
            wrote = true;
        }
        self->cycles.fetch_add(1);
        return 0;
    }

    std::atomic<unsigned> cycles{0};
    Ring ring;
    jack_port_t* port = nullptr;
    std::shared_ptr<LinkOrder> order;
    jack_nframes_t sampleRate = 0;
    bool active = false;
    std::unique_ptr<Client> client; // last: it goes first, while what its callbacks use exists
};

class JackInputPort final : public MidiInputPort {
public:
    // Closing the client ends its part in the cycle before it returns: the sink is not called
    // afterwards.
    ~JackInputPort() override { client.reset(); }

    static std::unique_ptr<MidiInputPort>
    open(const std::string& clientName, const std::string& portName, const std::string& target,
         const OrderPort& runsBefore, MidiInputSink& sink, std::string& error) {
        auto port = std::unique_ptr<JackInputPort>(new JackInputPort(sink));
        port->client = std::make_unique<Client>(clientName, error);
        jack_client_t* client = port->client->get();
        if (!client)
            return nullptr;
        port->port = jack_port_register(client, portName.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                        JackPortIsInput, 0);
        port->output = runsBefore.lock();
        if (port->output)
            port->order = jack_port_register(client, OrderPortName, JACK_DEFAULT_MIDI_TYPE,
                                             JackPortIsOutput, 0);
        if (!port->port || jack_set_process_callback(client, &process, port.get()) != 0 ||
            jack_activate(client) != 0) {
            error = "cannot make the JACK input " + clientName + ":" + portName;
            return nullptr;
        }
        if (!target.empty() && jack_connect(client, target.c_str(), jack_port_name(port->port))) {
            error = "cannot connect to " + target;
            return nullptr;
        }
        if (port->order)
            jack_connect(client, jack_port_name(port->order), port->output->outputPort.c_str());
        return port;
    }

private:
    explicit JackInputPort(MidiInputSink& destination) : sink(destination) {}

    // On the JACK thread: every event straight to the sink.
    static int process(jack_nframes_t frames, void* user) {
        auto* self = static_cast<JackInputPort*>(user);
        if (self->order)
            jack_midi_clear_buffer(jack_port_get_buffer(self->order, frames)); // carries nothing
        void* buffer = jack_port_get_buffer(self->port, frames);
        const jack_nframes_t count = jack_midi_get_event_count(buffer);
        if (count != 0 && self->order)
            self->output->delivered.store(true);
        for (jack_nframes_t i = 0; i < count; ++i) {
            jack_midi_event_t event{};
            if (jack_midi_event_get(&event, buffer, i) == 0)
                boardload::deliverMessage(self->sink, event.buffer, event.size);
        }
        return 0;
    }

    MidiInputSink& sink;
    jack_port_t* port = nullptr;
    jack_port_t* order = nullptr;
    // Kept while the input lives: the output may go first.
    std::shared_ptr<LinkOrder> output;
    std::unique_ptr<Client> client; // last: it goes first, while what its callbacks use exists
};

} // namespace

bool serverAnswers(const std::string& probeClient, std::string& error) {
    return Client(probeClient, error).get() != nullptr;
}

std::vector<std::string> listPorts(Ports ports, const std::string& probeClient,
                                   const std::string& hidden, std::string& error) {
    // Never activated: the probe takes no part in any process cycle.
    Client client(probeClient, error);
    if (!client.get())
        return {};
    // A link sends to ports that take input and hears ports that give output.
    const unsigned long flags = ports == Ports::Destinations ? JackPortIsInput : JackPortIsOutput;
    const char** found = jack_get_ports(client.get(), nullptr, JACK_DEFAULT_MIDI_TYPE, flags);
    std::vector<std::string> names;
    for (const char** name = found; name && *name; ++name)
        if (std::string_view(*name).rfind(hidden, 0) != 0)
            names.emplace_back(*name);
    jack_free(found);
    return names;
}

std::unique_ptr<MidiOutputPort> openOutput(const std::string& client, const std::string& port,
                                           const std::string& target, OrderPort* orderPort,
                                           std::string& error) {
    return JackOutputPort::open(client, port, target, orderPort, error);
}

std::unique_ptr<MidiInputPort> openInput(const std::string& client, const std::string& port,
                                         const std::string& target, const OrderPort& runsBefore,
                                         MidiInputSink& sink, std::string& error) {
    return JackInputPort::open(client, port, target, runsBefore, sink, error);
}

} // namespace platform::jack
