// The MP4 writer against plain fwrite of the same bytes in the same writes:
// a recording's samples should reach the file about as fast as the bytes
// alone would. Closing an hour of samples (one table built, one write) is
// reported on its own.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "capture/mp4/Mp4Muxer.h"
#include "support/BaselineRatio.h"

namespace {

constexpr std::size_t RecordingSamples = 9000;
constexpr std::size_t IdrBytes = 200 * 1000;
constexpr std::size_t PBytes = 35 * 1000;
constexpr std::int64_t RecordingBytes = std::int64_t(IdrBytes + (RecordingSamples - 1) * PBytes);

std::string WorkFile(const char* name) { return std::string(VELKORA_BENCH_WORK_DIR) + "/" + name; }

// An encoder packet: access-unit delimiter, then a slice of the given NAL
// type with bytes that hold no start code, as the emulation prevention of a
// real stream guarantees.
std::vector<std::uint8_t> Packet(std::size_t size, std::uint8_t sliceType) {
    std::vector<std::uint8_t> bytes = {0, 0, 0, 1, 0x09, 0x10, 0, 0, 0, 1, std::uint8_t(0x60 | sliceType)};
    std::uint32_t state = 12345;
    while (bytes.size() < size) {
        state = state * 1664525u + 1013904223u;
        bytes.push_back(std::uint8_t(state >> 24 | 0x80));
    }
    return bytes;
}

const std::vector<std::uint8_t>& Idr() {
    static const std::vector<std::uint8_t> packet = Packet(IdrBytes, 5);
    return packet;
}

const std::vector<std::uint8_t>& Predicted() {
    static const std::vector<std::uint8_t> packet = Packet(PBytes, 1);
    return packet;
}

const std::vector<std::uint8_t>& SampleAt(std::size_t index) { return index == 0 ? Idr() : Predicted(); }

Mp4TrackInfo RecorderTrack() {
    Mp4TrackInfo info;
    info.objectTypeIndication = 0x21;
    info.timeScale = 90000;
    info.defaultDuration = 3000;
    info.width = 4096;
    info.height = 2275;
    return info;
}

void BM_Recording_Fwrite(benchmark::State& state) {
    const std::string path = WorkFile("baseline.bin");
    ThroughputTimer timer(state);
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) return state.SkipWithError("the file cannot be made");
        for (std::size_t index = 0; index < RecordingSamples; ++index)
            std::fwrite(SampleAt(index).data(), 1, SampleAt(index).size(), file);
        std::fclose(file);
    }
    RecordBaseline("recording", RecordingBytes, timer.Finish(RecordingBytes));
    std::remove(path.c_str());
}

void BM_Recording_Mp4Muxer(benchmark::State& state) {
    const std::string path = WorkFile("recording.mp4");
    ThroughputTimer timer(state);
    for (auto _ : state) {
        Mp4Muxer::Handle* muxer = Mp4Muxer::Open(std::fopen(path.c_str(), "wb"));
        if (!muxer) return state.SkipWithError("the file cannot be made");
        Mp4Muxer::AddTrack(muxer, RecorderTrack());
        Mp4Muxer::SetSps(muxer, 0);
        Mp4Muxer::SetPps(muxer, 0);
        for (std::size_t index = 0; index < RecordingSamples; ++index) {
            const std::vector<std::uint8_t>& sample = SampleAt(index);
            if (Mp4Muxer::PutSample(muxer, 0, sample.data(), std::uint32_t(sample.size()), 0) != Mp4Muxer::Ok)
                return state.SkipWithError("a sample was refused");
        }
        if (Mp4Muxer::Close(muxer) != Mp4Muxer::Ok) return state.SkipWithError("the movie box was not written");
    }
    ReportAgainstBaseline(state, "recording", RecordingBytes, timer.Finish(RecordingBytes));
    std::remove(path.c_str());
}

// An hour at 30 frames a second; the samples are one byte each, as only
// their table matters here.
void BM_Close_HourOfSamples(benchmark::State& state) {
    const std::string path = WorkFile("hour.mp4");
    const std::size_t samples = std::size_t(state.range(0));
    const std::uint8_t byte = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Mp4Muxer::Handle* muxer = Mp4Muxer::Open(std::fopen(path.c_str(), "wb"));
        if (!muxer) return state.SkipWithError("the file cannot be made");
        Mp4Muxer::AddTrack(muxer, RecorderTrack());
        Mp4Muxer::SetSps(muxer, 0);
        Mp4Muxer::SetPps(muxer, 0);
        for (std::size_t index = 0; index < samples; ++index)
            Mp4Muxer::PutSample(muxer, 0, &byte, 1, index % 3 == 0 ? 6000 : 3000);
        state.ResumeTiming();
        if (Mp4Muxer::Close(muxer) != Mp4Muxer::Ok) return state.SkipWithError("the movie box was not written");
    }
    state.counters["samples"] = double(samples);
    std::remove(path.c_str());
}

}  // namespace

BENCHMARK(BM_Recording_Fwrite)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();
BENCHMARK(BM_Recording_Mp4Muxer)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();
BENCHMARK(BM_Close_HourOfSamples)->Arg(108000)->Unit(benchmark::kMillisecond)->UseRealTime();
