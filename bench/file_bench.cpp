// Saving and loading a document against plain file calls on the same bytes,
// side by side in one run: a load against fread of the saved file, a save
// against fwrite and fsync of the same bytes into a new file in the same
// folder. Each benchmark's counter is the ratio of the two medians.

#include "PeopleTree.h"
#include "doc/CQuorDoc.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string TempPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

std::unique_ptr<CQuorDoc> MakeDocument(int count)
{
    auto doc = std::make_unique<CQuorDoc>();
    doc->OnNewDocument();
    for (auto& entry : PeopleTree::MakeTree(count))
        doc->InsertEntry(std::move(entry), false, false);
    return doc;
}

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const std::size_t middle = times.size() / 2;
    return times.size() % 2 == 1 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
}

// Runs both timed steps once per iteration, then the untimed tidy step, and
// reports the program's median against the reference's.
template <class TOurs, class TReference, class TTidy>
void SideBySide(benchmark::State& state, const char* ratioName, TOurs ours, TReference reference, TTidy tidy)
{
    std::vector<double> ourTimes;
    std::vector<double> referenceTimes;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (!ours()) {
            state.SkipWithError("the document step failed");
            return;
        }
        const Clock::time_point middle = Clock::now();
        if (!reference()) {
            state.SkipWithError("the reference step failed");
            return;
        }
        const Clock::time_point end = Clock::now();
        ourTimes.push_back(std::chrono::duration<double>(middle - start).count());
        referenceTimes.push_back(std::chrono::duration<double>(end - middle).count());
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
        tidy();
    }
    const double ourMedian = Median(ourTimes);
    const double referenceMedian = Median(referenceTimes);
    state.counters[ratioName] = ourMedian / referenceMedian;
    state.counters["quor_ms"] = ourMedian * 1e3;
    state.counters["reference_ms"] = referenceMedian * 1e3;
}

bool FreadFile(const std::string& path, std::size_t size)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    const auto buffer = std::make_unique_for_overwrite<char[]>(size);
    const bool ok = std::fread(buffer.get(), 1, size, file) == size;
    benchmark::DoNotOptimize(buffer.get());
    return std::fclose(file) == 0 && ok;
}

bool FwriteFsyncFile(const std::string& path, const std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fflush(file) == 0 && ok;
    ok = ::fsync(::fileno(file)) == 0 && ok;
    return std::fclose(file) == 0 && ok;
}

bool ReadWhole(const std::string& path, std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    bytes.resize(std::filesystem::file_size(path));
    const bool ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

void BM_LoadToFread(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string path = TempPath("quor-bench-load.qor");
    if (!MakeDocument(count)->SaveDocument(path)) {
        state.SkipWithError("save failed");
        return;
    }
    const std::size_t size = std::filesystem::file_size(path);
    // Each load goes into a new empty document, as at the program's start:
    // freeing the document before is no part of loading, so the tidy step
    // also hands its freed blocks back to the allocator's free lists (which
    // glibc would otherwise merge in the next load's first large request).
    auto doc = std::make_unique<CQuorDoc>();
    SideBySide(
        state, "load_to_fread", [&] { return doc->LoadDocument(path) && doc->m_nEntries == count; },
        [&] { return FreadFile(path, size); },
        [&] {
            doc = std::make_unique<CQuorDoc>();
            std::free(std::malloc(1 << 16));
        });
    state.counters["file_bytes"] = static_cast<double>(size);
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadToFread)->Arg(2000)->Arg(30000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SaveToFwriteFsync(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string path = TempPath("quor-bench-save.qor");
    const std::string referencePath = TempPath("quor-bench-fwrite.qor");
    auto doc = MakeDocument(count);
    std::string bytes;
    if (!doc->SaveDocument(path) || !ReadWhole(path, bytes)) {
        state.SkipWithError("save failed");
        return;
    }
    // Both write a new file each time: the save renames its new file over
    // the old one, the reference's file is removed after each write.
    SideBySide(
        state, "save_to_fwrite_fsync", [&] { return doc->SaveDocument(path); },
        [&] { return FwriteFsyncFile(referencePath, bytes); }, [&] { std::remove(referencePath.c_str()); });
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
    std::remove(path.c_str());
    std::remove(referencePath.c_str());
}
BENCHMARK(BM_SaveToFwriteFsync)->Arg(2000)->Arg(30000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
