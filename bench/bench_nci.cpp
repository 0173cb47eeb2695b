// Moves per second through the binary NCI writer into the host's NCI (one
// 6,368-byte record and one host call per move, the host keeping each record
// without its zero tail), beside a plain copy of the same record bytes; and
// moves per second read back from the host's NCI into a stream that takes
// everything, and into the backplot's toolpath as the backplot and verify
// entries read it (binder, distance index and ranges), which should stay
// within twice the bare read.

#include <benchmark/benchmark.h>

#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "geometry/Vector3D.h"
#include "nc/NCStreamDefaultImpl.h"
#include "qor/entry/BackplotEntries.h"
#include "qor/mastercam/BinaryNCIReader.h"
#include "qor/mastercam/BinaryNCIWriter.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/regeneration/output/LiveToolpath.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/OperationControl.h"
#include "standins/mastercam/Records.h"

namespace {

constexpr int kMoves = 100000;

Vector3D movePoint(int i) { return Vector3D(i * 0.01, (i % 100) * 0.5, -1.0 - (i % 7) * 0.1); }

int32_t addOperation() {
    auto record = std::make_unique<mastercam::operation>();
    std::memset(static_cast<void*>(record.get()), 0, sizeof(mastercam::operation));
    record->opcode = mastercam::OP_TYPE_CHOOK;
    return mastercam::control::addOperation(*record);
}

// Writes kMoves linear moves as the operation's NCI.
bool writeMoves(int32_t id) {
    mastercam::BinaryNCIWriter writer(id);
    bool ok = writer.beginDocument() && writer.beginSection() && writer.toolChange();
    for (int i = 0; ok && i < kMoves; ++i) {
        ok = writer.linear(movePoint(i), 1000.0, 0);
    }
    return ok && writer.endSection() && writer.endDocument();
}

void BM_BinaryNCIWriterMoves(benchmark::State& state) {
    mastercam::control::HostScope host;
    int32_t id = addOperation();
    MasterCam::beginSession();
    for (auto _ : state) {
        bool ok = writeMoves(id);
        if (!ok) {
            state.SkipWithError("the writer refused a move");
            break;
        }
        mastercam::control::clearCalls();
    }
    MasterCam::invalidateSession();
    state.SetItemsProcessed(state.iterations() * kMoves);
    state.SetBytesProcessed(state.iterations() * kMoves * int64_t{sizeof(mastercam::nci_bin)});
}
BENCHMARK(BM_BinaryNCIWriterMoves)->Unit(benchmark::kMillisecond);

void BM_BinaryNCIReaderMoves(benchmark::State& state) {
    mastercam::control::HostScope host;
    int32_t id = addOperation();
    MasterCam::beginSession();
    if (!writeMoves(id)) {
        state.SkipWithError("the writer refused a move");
    }
    NCStreamDefaultImpl sink;
    for (auto _ : state) {
        mastercam::BinaryNCIReader reader(id);
        if (!reader.import(sink)) {
            state.SkipWithError("the reader stopped");
            break;
        }
    }
    MasterCam::invalidateSession();
    state.SetItemsProcessed(state.iterations() * kMoves);
}
BENCHMARK(BM_BinaryNCIReaderMoves)->Unit(benchmark::kMillisecond);

void BM_ReadOperationsNCIIntoTheBackplotToolpath(benchmark::State& state) {
    mastercam::control::HostScope host;
    int32_t id = addOperation();
    MasterCam::beginSession();
    if (!writeMoves(id)) {
        state.SkipWithError("the writer refused a move");
    }
    const std::list<uint32_t> ids{static_cast<uint32_t>(id)};
    for (auto _ : state) {
        std::u16string message;
        readOperationsNCI(ids, &Global::backplotToolpath, message);
        if (!message.empty()) {
            state.SkipWithError("the NCI was not read");
            break;
        }
    }
    Global::backplotToolpath.clear();
    MasterCam::invalidateSession();
    state.SetItemsProcessed(state.iterations() * kMoves);
}
BENCHMARK(BM_ReadOperationsNCIIntoTheBackplotToolpath)->Unit(benchmark::kMillisecond);

// The floor: each move's 6,368-byte record filled and copied with memcpy into a
// ring of records that already exist.
void BM_PlainCopyOfTheRecords(benchmark::State& state) {
    constexpr size_t kRing = 256;
    std::vector<mastercam::nci_bin> ring(kRing);
    auto source = std::make_unique<mastercam::nci_bin>();
    std::memset(static_cast<void*>(source.get()), 0, sizeof(mastercam::nci_bin));
    source->code = mastercam::NCI_LINEAR;
    for (auto _ : state) {
        for (int i = 0; i < kMoves; ++i) {
            Vector3D p = movePoint(i);
            source->move.end[0] = p.x;
            source->move.end[1] = p.y;
            source->move.end[2] = p.z;
            std::memcpy(static_cast<void*>(&ring[static_cast<size_t>(i) % kRing]), source.get(),
                        sizeof(mastercam::nci_bin));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMoves);
    state.SetBytesProcessed(state.iterations() * kMoves * int64_t{sizeof(mastercam::nci_bin)});
}
BENCHMARK(BM_PlainCopyOfTheRecords)->Unit(benchmark::kMillisecond);

}  // namespace
