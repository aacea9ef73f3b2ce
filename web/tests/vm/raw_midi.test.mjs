// The page on a board behind a USB MIDI interface: `tonquill sim --rawmidi hw:0,0` on the cable
// side of virtual raw MIDI device 0-0, the page on its sequencer port through Chromium's Web MIDI.

import { midiCases } from './midi_cases.mjs';

export default midiCases({ name: 'a board behind a MIDI interface',
                           boardOptions: ['--rawmidi', 'hw:0,0'], port: 'VirMIDI 0-0' });
