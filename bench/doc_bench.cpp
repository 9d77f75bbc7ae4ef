// The document's costs on large entry sets: insertion (random and DN
// order), rebuilding the display order in each sort mode, saving and
// loading, and the heap held per entry.

#include "PeopleTree.h"
#include "doc/CQuorDoc.h"
#include "model/CEntry.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kLargeSet = 30000;
constexpr int kPeopleFile = 2000;
using PeopleTree::MakeTree;

std::vector<std::unique_ptr<CEntry>> Copies(const std::vector<std::unique_ptr<CEntry>>& entries)
{
    std::vector<std::unique_ptr<CEntry>> copies;
    copies.reserve(entries.size());
    for (const auto& entry : entries)
        copies.push_back(std::make_unique<CEntry>(*entry));
    return copies;
}

std::unique_ptr<CQuorDoc> MakeDocument(std::vector<std::unique_ptr<CEntry>> entries)
{
    auto doc = std::make_unique<CQuorDoc>();
    doc->OnNewDocument();
    for (auto& entry : entries)
        doc->InsertEntry(std::move(entry), false, false);
    return doc;
}

void InsertAll(benchmark::State& state, bool bShuffled)
{
    std::vector<std::unique_ptr<CEntry>> tree = MakeTree(kLargeSet);
    std::sort(tree.begin(), tree.end(), [](const auto& a, const auto& b) { return a->CompareByDN(*b) < 0; });
    if (bShuffled)
        std::shuffle(tree.begin(), tree.end(), std::mt19937(42));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<CEntry>> entries = Copies(tree);
        CQuorDoc doc;
        doc.OnNewDocument();
        state.ResumeTiming();
        for (auto& entry : entries)
            doc.InsertEntry(std::move(entry), false, false);
        benchmark::DoNotOptimize(doc.m_nEntries);
        state.PauseTiming();
        doc.DeleteContents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLargeSet);
}

void BM_InsertRandomOrder(benchmark::State& state)
{
    InsertAll(state, true);
}
BENCHMARK(BM_InsertRandomOrder)->Unit(benchmark::kMillisecond);

void BM_InsertDnOrder(benchmark::State& state)
{
    InsertAll(state, false);
}
BENCHMARK(BM_InsertDnOrder)->Unit(benchmark::kMillisecond);

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Random-order insertion of n entries against std::sort of the same
// entries in the same order with the same comparison, side by side in each
// iteration. Each one gets its copies just before it runs, so that both
// start with their entries equally fresh in the caches. The time reported
// is the insertion's; the counters give the ratio and each one's cost per
// n log2 n in nanoseconds.
void BM_InsertVsSort(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<CEntry>> tree = MakeTree(count);
    std::shuffle(tree.begin(), tree.end(), std::mt19937(42));
    double insertSeconds = 0;
    double sortSeconds = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<CEntry>> entries = Copies(tree);
        CQuorDoc doc;
        doc.OnNewDocument();

        const auto insertStart = std::chrono::steady_clock::now();
        for (auto& entry : entries)
            doc.InsertEntry(std::move(entry), false, false);
        const double inserted = SecondsSince(insertStart);
        benchmark::DoNotOptimize(doc.m_nEntries);

        std::vector<std::unique_ptr<CEntry>> sorted = Copies(tree);
        const auto sortStart = std::chrono::steady_clock::now();
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a->CompareByDN(*b) < 0; });
        const double sortTime = SecondsSince(sortStart);
        benchmark::DoNotOptimize(sorted.data());

        insertSeconds += inserted;
        sortSeconds += sortTime;
        state.SetIterationTime(inserted);
    }
    const double nLogN = count * std::log2(static_cast<double>(count)) * static_cast<double>(state.iterations());
    state.counters["insert_per_sort"] = insertSeconds / sortSeconds;
    state.counters["insert_ns_per_nlogn"] = insertSeconds * 1e9 / nLogN;
    state.counters["sort_ns_per_nlogn"] = sortSeconds * 1e9 / nLogN;
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_InsertVsSort)->Arg(1000)->Arg(3000)->Arg(10000)->Arg(30000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ApplySort(benchmark::State& state)
{
    const auto mode = static_cast<SortMode>(state.range(0));
    auto doc = MakeDocument(MakeTree(kLargeSet));
    for (auto _ : state) {
        doc->ApplySort(mode, "surname,sn", "surname,sn");
        benchmark::DoNotOptimize(doc->m_order.data());
    }
    state.SetItemsProcessed(state.iterations() * kLargeSet);
}
BENCHMARK(BM_ApplySort)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

std::string TempPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

void BM_SavePeople(benchmark::State& state)
{
    auto doc = MakeDocument(MakeTree(kPeopleFile));
    const std::string path = TempPath("quor-bench-save.qor");
    for (auto _ : state) {
        if (!doc->SaveDocument(path))
            state.SkipWithError("save failed");
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::remove(path.c_str());
}
BENCHMARK(BM_SavePeople)->Unit(benchmark::kMillisecond);

void BM_LoadPeople(benchmark::State& state)
{
    const std::string path = TempPath("quor-bench-load.qor");
    if (!MakeDocument(MakeTree(kPeopleFile))->SaveDocument(path)) {
        state.SkipWithError("save failed");
        return;
    }
    CQuorDoc doc;
    for (auto _ : state) {
        if (!doc.LoadDocument(path) || doc.m_nEntries != kPeopleFile)
            state.SkipWithError("load failed");
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadPeople)->Unit(benchmark::kMillisecond);

// Heap held by the document per entry (entries with eight attributes,
// their levels and display order), counted by the allocator, and the same
// heap against the size of the document's LDIF export: the text the
// entries come from. The allocator's count leaves out what it keeps for
// itself; the process's own growth is session_bench's growth_to_ldif.
void BM_MemoryPerEntry(benchmark::State& state)
{
    const std::string path = TempPath("quor-bench-memory.ldif");
    for (auto _ : state) {
        state.PauseTiming();
        const std::size_t before = mallinfo2().uordblks;
        auto doc = MakeDocument(MakeTree(kLargeSet));
        const std::size_t after = mallinfo2().uordblks;
        const auto heapBytes = static_cast<double>(after - before);
        state.counters["bytes_per_entry"] = heapBytes / kLargeSet;
        if (doc->WriteLdifFile(path) != CQuorDoc::textFileWritten) {
            state.SkipWithError("LDIF export failed");
            break;
        }
        const auto ldifBytes = static_cast<double>(std::filesystem::file_size(path));
        state.counters["ldif_bytes_per_entry"] = ldifBytes / kLargeSet;
        state.counters["heap_to_ldif"] = heapBytes / ldifBytes;
        state.ResumeTiming();
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_MemoryPerEntry)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
