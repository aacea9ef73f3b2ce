#pragma once
// SerialSystem over the browser's Web Serial (web_serial.js): port n ("COM<n>") is the n-th
// port this page may use (granted before, or added through the page's chooser), named by its
// USB ids where the browser tells them. Opening takes the port for this page; configuring opens
// it at 38400 or 115200 baud, 8N1, no flow control, DTR and RTS off (a change of speed closes
// and reopens it). What arrives waits in a buffer that read() takes at once. The browser's
// promises settle in the page's events: configure() and drain() sleep on the clock meanwhile,
// and each settling tells its wakeup. A port whose device has left fails its reads and writes.

#include "boardload/clock.h"
#include "boardload/link.h"

namespace web {

class WebSerialSystem final : public boardload::SerialSystem {
public:
    explicit WebSerialSystem(boardload::Clock& clock);

    // The ports there are now.
    unsigned portCount() const;

    std::unique_ptr<boardload::SerialPort> open(unsigned portNumber) override;
    // "USB serial VVVV:PPPP", else "Serial port <n>".
    std::string systemName(unsigned portNumber) const override;

private:
    boardload::Clock& clock;
};

} // namespace web
