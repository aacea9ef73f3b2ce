// Which MIDI output and input the loader takes for two sides of one device, and which names
// are through ports, on names as the systems list them: the ALSA sequencer through RtMidi
// ("client:port C:P"), and JACK ("client:port").

#include "boardload/device_names.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

// Holds two name predicates, sameDevice and isThroughPort, against tables of literal names. Each
// table row becomes one parameterised test: the fixtures carry no state of their own and only pass
// the row to the test body through GetParam, so a new case is a new row and needs no new code. The
// PrintTo overloads let GoogleTest show a row by its text instead of its raw bytes.
struct Pairing {
    const char* what;
    const char* output;
    const char* input;
    bool oneDevice;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type it prints.
void PrintTo(const Pairing& pairing, std::ostream* out) {
    *out << pairing.what;
}

// Equal port names alone do not pair: the two UM-ONE rows share one, yet clients 24 and 28 are two
// devices, while 24:0 and 24:1 are one. The simulated board pairs across clients 129 and 128
// because its client names differ just in "in" and "out".
const Pairing Pairings[] = {
    {"ALSA: a USB interface's one client", "UM-ONE:UM-ONE MIDI 1 24:0", "UM-ONE:UM-ONE MIDI 1 24:0",
     true},
    {"ALSA: two ports of one client", "UM-2:UM-2 MIDI 1 24:0", "UM-2:UM-2 MIDI 2 24:1", true},
    {"ALSA: a client for each side, one port name (the simulated board)",
     "Tonquill Sim USB in:Tonquill Sim USB 129:0", "Tonquill Sim USB out:Tonquill Sim USB 128:0",
     true},
    {"ALSA: two virtual raw MIDI devices", "Virtual Raw MIDI 0-0:VirMIDI 0-0 16:0",
     "Virtual Raw MIDI 0-1:VirMIDI 0-1 17:0", false},
    {"ALSA: two interfaces of one make are two clients", "UM-ONE:UM-ONE MIDI 1 24:0",
     "UM-ONE:UM-ONE MIDI 1 28:0", false},
    {"ALSA: one client name, two clients", "Synth:Synth Out 20:0", "Synth:Synth In 21:0", false},
    {"ALSA: another device", "UM-ONE:UM-ONE MIDI 1 24:0",
     "Tonquill Sim USB out:Tonquill Sim USB 128:0", false},
    {"JACK: the simulated board's two clients", "Tonquill Sim USB in:Tonquill Sim USB",
     "Tonquill Sim USB out:Tonquill Sim USB", true},
    {"JACK: the system's raw MIDI ports", "system:midi_playback_1", "system:midi_capture_1", true},
    {"JACK: two simulated boards", "Studio Desk in:Studio Desk",
     "Tonquill Sim USB out:Tonquill Sim USB", false},
    {"a name without a client", "Synth", "Synth", true},
    {"names without clients", "Synth", "Keyboard", false},
};

class SameDevice : public ::testing::TestWithParam<Pairing> {};

TEST_P(SameDevice, TellsTwoSidesOfOneDeviceFromTwoDevices) {
    const Pairing& pairing = GetParam();
    EXPECT_EQ(boardload::sameDevice(pairing.output, pairing.input), pairing.oneDevice)
        << pairing.what << ": " << pairing.output << " / " << pairing.input;
}

INSTANTIATE_TEST_SUITE_P(Names, SameDevice, ::testing::ValuesIn(Pairings));

struct Through {
    const char* name;
    bool through;
};

void PrintTo(const Through& through, std::ostream* out) {
    *out << through.name;
}

// Upper and lower case both match, but the short spelling "Thru" does not.
const Through Throughs[] = {
    {"Midi Through:Midi Through Port-0 14:0", true},
    {"MIDI THROUGH", true},
    {"Midi Through in:Midi Through", true},
    {"Tonquill Sim USB out:Tonquill Sim USB", false},
    {"Midi Thru 5", false},
};

class ThroughPort : public ::testing::TestWithParam<Through> {};

TEST_P(ThroughPort, IsKnownByItsName) {
    EXPECT_EQ(boardload::isThroughPort(GetParam().name), GetParam().through) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Names, ThroughPort, ::testing::ValuesIn(Throughs));

} // namespace
