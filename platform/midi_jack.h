#pragma once
// MIDI ports as clients of a running JACK server, written straight on libjack: every port is a
// client of its own, deactivated before its port goes, so that no libjack thread walks a port
// list while it changes. Errors come out as results and texts.

#include "boardload/link.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::jack {

// Whether the ports listed are the ones a link sends to or the ones it hears.
enum class Ports { Destinations, Sources };

// True when a JACK server answers; it is never started for us.
bool serverAnswers(const std::string& probeClient, std::string& error);

// The full names ("client:port") of the MIDI ports of other programs, in the server's order;
// those whose name begins with hidden are left out.
std::vector<std::string> listPorts(Ports ports, const std::string& probeClient,
                                   const std::string& hidden, std::string& error);

// What ties an open link output to the link's input (below); expired once that output is gone.
struct LinkOrder;
using OrderPort = std::weak_ptr<LinkOrder>;

// A port of a new client, connected to the port named target; with an empty target it waits
// for others to connect to it. Null when the server refuses.
//
// A link's output and input can be ordered. JACK runs a client after the clients that feed it,
// and the clients no other client feeds all at once at the cycle's start, so the output would
// read its ring while the input is still delivering that cycle's answer, and a message sent on
// that answer would wait a whole cycle. An output opened with orderPort gets an input port,
// "order"; an input opened with runsBefore naming it feeds that port through an output port
// that carries nothing, and the output runs after it. Only a link's own pair is ordered:
// chaining a board's ports too would close a loop through the link.
//
// Even so the output runs a few microseconds after the input has delivered an answer, less
// than a window takes to react to it. In a cycle that delivered something, the ordered output
// waits for the next message a little (replyGrace) before it gives up the cycle.
std::unique_ptr<boardload::MidiOutputPort> openOutput(const std::string& client,
                                                      const std::string& port,
                                                      const std::string& target,
                                                      OrderPort* orderPort, std::string& error);
std::unique_ptr<boardload::MidiInputPort>
openInput(const std::string& client, const std::string& port, const std::string& target,
          const OrderPort& runsBefore, boardload::MidiInputSink& sink, std::string& error);

} // namespace platform::jack
