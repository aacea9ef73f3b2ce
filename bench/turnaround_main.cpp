// tonquill_turnaround: one Update of FILE through the console host or the Qt window, timing
// every turnaround between a board answer and the next data packet.
//
//     tonquill_turnaround FILE [--host console|qt] [--midi | --midi-cable]
//
// The board is the simulated board in this process, in real time with no transmission time
// (with --midi-cable behind a MIDI cable's), or with --midi whatever the machine's MIDI system
// offers (`tonquill sim` on a JACK server, or on the ALSA sequencer). Prints one line of
// key=value pairs.

#include "bench/console_upload.h"
#include "bench/sample_summary.h"
#include "bench/timed_midi.h"
#include "cli/no_devices.h"
#include "platform/midi_rtmidi.h"
#include "sim/in_process_board.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <sys/resource.h>

#ifdef TONQUILL_BENCH_QT
#include "bench/qt_upload.h"
#include "boardload/text_format.h"

#include <QApplication>
#endif

namespace {

struct Run {
    std::string host = "console";
    bool overMidi = false;
    bool behindCable = false;
    std::string path;
};

long peakResidentKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// User and system time of the whole process, every thread.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

int upload(const Run& run, const char* link, boardload::MidiSystem& midi, boardload::Clock& clock,
           [[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
    bench::TimedMidi timed(midi);
    tonquill::NoSerialSystem serial;
    boardload::LinkSystems systems{timed, serial, clock};
    bench::UploadOutcome outcome;
    std::string extra;
    if (run.host == "qt") {
#ifdef TONQUILL_BENCH_QT
        bench::chooseQtPlatform();
        QApplication application(argc, argv);
        bench::WindowPaints paints;
        outcome = bench::uploadInQtWindow(systems, run.path, paints);
        extra = boardload::format(
            " paints=%ld window_paints=%ld whole_window_paints=%ld largest_paint_share=%.3f",
            paints.events, paints.windowEvents, paints.wholeWindow, paints.largestShare);
#else
        std::fprintf(stderr, "tonquill_turnaround: built without Qt\n");
        return 2;
#endif
    } else {
        std::FILE* out = std::fopen("/dev/null", "w");
        outcome = bench::uploadOnConsole(systems, run.path, out != nullptr ? out : stdout);
        if (out != nullptr) {
            std::fclose(out);
        }
    }
    const bench::SampleSummary turnaround = bench::summarize(timed.turnarounds());
    const bench::SampleSummary trip = bench::summarize(timed.roundTrips());
    std::printf("host=%s link=%s packets=%zu turnarounds=%zu median_us=%.2f p99_us=%.2f "
                "max_us=%.2f round_trip_median_us=%.0f round_trip_p99_us=%.0f data_phase_s=%.3f "
                "update_s=%.3f cpu_s=%.3f peak_rss_kib=%ld%s result=\"%s\"\n",
                run.host.c_str(), link, timed.dataPackets(), turnaround.count, turnaround.median,
                turnaround.p99, turnaround.max, trip.median, trip.p99, timed.dataPhaseSeconds(),
                outcome.seconds, cpuSeconds(), peakResidentKib(), extra.c_str(),
                bench::onOneLine(outcome.result).c_str());
    std::fflush(stdout);
    return timed.dataPackets() > 0 && turnaround.count + 1 >= timed.dataPackets() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    Run run;
    CLI::App app("One Update of FILE, timing the turnaround from each board answer to the next "
                 "data packet");
    app.add_option("FILE", run.path, "The file to write")->required()->check(CLI::ExistingFile);
    app.add_option("--host", run.host, "The window's host")
        ->check(CLI::IsMember({"console", "qt"}));
    app.add_flag("--midi", run.overMidi,
                 "Through the machine's MIDI system (a running `tonquill sim`) instead of the "
                 "simulated board in this process");
    app.add_flag("--midi-cable", run.behindCable,
                 "The simulated board in this process behind a MIDI cable (31250 baud), as "
                 "tonquill_win32_window's")
        ->excludes("--midi");
    CLI11_PARSE(app, argc, argv);

    if (run.overMidi) {
        platform::RtMidiSystem midi("Tonquill Bench");
        boardload::SteadyClock clock;
        const bool alsa = midi.backend() == platform::RtMidiSystem::Backend::Alsa;
        return upload(run, alsa ? "alsa" : "jack", midi, clock, argc, argv);
    }
    sim::InProcessBoard board(sim::InProcessOptions{
        .midiSpeed = run.behindCable ? sim::LinkSpeed::midiCable() : sim::LinkSpeed{},
        .realTime = true});
    return upload(run, "in-process", board.midi(), board.clock(), argc, argv);
}
