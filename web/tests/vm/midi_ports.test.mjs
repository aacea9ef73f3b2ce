// The page on the simulated board's own USB MIDI ports (`tonquill sim --midi`), as the ALSA
// sequencer gives them to Chromium's Web MIDI.

import { midiCases } from './midi_cases.mjs';

export default midiCases({ name: 'the board\'s own MIDI ports', boardOptions: ['--midi'],
                           port: 'Tonquill Sim USB' });
