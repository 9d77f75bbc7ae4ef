// Saving and loading a document against plain file calls on the same bytes,
// side by side in one run: a load against fread of the saved file, a save
// against fwrite and fsync of the same bytes into a new file in the same
// folder. Each benchmark's counter is the ratio of the two medians.
//
// The two steps of an iteration take turns going first, and neither runs
// while work the other left behind is still going: a save returns when its
// file and the rename are on the disk, and the file it replaced is freed on
// a thread of its own after that; the benchmark waits for the freeing
// before the next step and reports the save with it too
// (*_with_freeing). After each iteration the untimed tidy step removes the
// reference's file and flushes the folder, so that no step's clock pays for
// the other's removal.

#include "PeopleTree.h"
#include "doc/CQuorDoc.h"
#include "platform/CAtomicFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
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

// The seconds one step takes; negative when it failed.
template <class TStep>
double TimeStep(TStep step)
{
    const Clock::time_point start = Clock::now();
    const bool ok = step();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return ok ? seconds : -1;
}

// Runs both timed steps once per iteration, in turn first, then the untimed
// tidy step, and reports the program's median against the reference's.
// After the program's step, settle (when given) waits for the work it left
// running; the program's time with it is reported as ratioName +
// "_with_freeing".
template <class TOurs, class TReference, class TTidy>
void SideBySide(benchmark::State& state, const std::string& ratioName, TOurs ours,
                const std::function<void()>& settle, TReference reference, TTidy tidy)
{
    std::vector<double> ourTimes;
    std::vector<double> settledTimes;
    std::vector<double> referenceTimes;
    bool bOursFirst = true;
    for (auto _ : state) {
        double ourTime = 0;
        double settleTime = 0;
        double referenceTime = 0;
        const auto runOurs = [&] {
            ourTime = TimeStep(ours);
            if (settle) {
                settleTime = TimeStep([&] {
                    settle();
                    return true;
                });
            }
        };
        if (bOursFirst) {
            runOurs();
            referenceTime = TimeStep(reference);
        } else {
            referenceTime = TimeStep(reference);
            runOurs();
        }
        bOursFirst = !bOursFirst;
        if (ourTime < 0 || referenceTime < 0) {
            state.SkipWithError(ourTime < 0 ? "the document step failed" : "the reference step failed");
            return;
        }
        ourTimes.push_back(ourTime);
        settledTimes.push_back(ourTime + settleTime);
        referenceTimes.push_back(referenceTime);
        state.SetIterationTime(ourTime);
        tidy();
    }
    const double ourMedian = Median(ourTimes);
    const double referenceMedian = Median(referenceTimes);
    state.counters[ratioName] = ourMedian / referenceMedian;
    state.counters["quor_ms"] = ourMedian * 1e3;
    state.counters["reference_ms"] = referenceMedian * 1e3;
    if (settle)
        state.counters[ratioName + "_with_freeing"] = Median(settledTimes) / referenceMedian;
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

// Removes a file and makes the removal durable, as a save makes its rename
// durable, so that the next step's flush has none of it to write.
void RemoveDurably(const std::string& path)
{
    std::remove(path.c_str());
    const int folder = ::open(std::filesystem::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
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
        state, "load_to_fread", [&] { return doc->LoadDocument(path) && doc->m_nEntries == count; }, nullptr,
        [&] { return FreadFile(path, size); },
        [&] {
            doc = std::make_unique<CQuorDoc>();
            std::free(std::malloc(1 << 16));
        });
    state.counters["file_bytes"] = static_cast<double>(size);
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadToFread)->Arg(2000)->Arg(30000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A save over the document's own file, as every save after the first is:
// the rename replaces the previous file, whose blocks are freed after the
// save returns (counted in *_with_freeing).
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
        state, "save_to_fwrite_fsync", [&] { return doc->SaveDocument(path); }, CAtomicFile::WaitForReplacedFiles,
        [&] { return FwriteFsyncFile(referencePath, bytes); }, [&] { RemoveDurably(referencePath); });
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
    RemoveDurably(path);
    RemoveDurably(referencePath);
}
BENCHMARK(BM_SaveToFwriteFsync)->Arg(2000)->Arg(30000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The first save of a document just built by insertions, as after a Browse:
// its entries lie where the insertions left them, and no file is replaced.
// The tidy step builds the next document and removes both files.
void BM_FirstSaveToFwriteFsync(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string path = TempPath("quor-bench-first-save.qor");
    const std::string referencePath = TempPath("quor-bench-first-fwrite.qor");
    std::string bytes;
    if (!MakeDocument(count)->SaveDocument(path) || !ReadWhole(path, bytes)) {
        state.SkipWithError("save failed");
        return;
    }
    RemoveDurably(path);
    auto doc = MakeDocument(count);
    SideBySide(
        state, "first_save_to_fwrite_fsync", [&] { return doc->SaveDocument(path); },
        CAtomicFile::WaitForReplacedFiles, [&] { return FwriteFsyncFile(referencePath, bytes); },
        [&] {
            doc.reset();
            doc = MakeDocument(count);
            RemoveDurably(path);
            RemoveDurably(referencePath);
        });
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
    RemoveDurably(path);
    RemoveDurably(referencePath);
}
BENCHMARK(BM_FirstSaveToFwriteFsync)->Arg(2000)->Arg(30000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
