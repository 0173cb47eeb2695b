// Chain traversal: members per second for one chain of 100,000 lines, beside
// copying the same record bytes (two reads of a 12,208-byte record per member:
// one to check the member's kind, one to report it).

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Records.h"
#include "qor/mastercam/ChainManager.h"
#include "qor/mastercam/Entity.h"

namespace {

constexpr int kMembers = 100000;

class CountingListener final : public mastercam::ChainManager::ChainManagerListener {
public:
    size_t lines = 0;
    bool onLine(const Vector3D&, const Vector3D&, mastercam::Entity&) override {
        ++lines;
        return true;
    }
};

void BM_ChainTraversal(benchmark::State& state) {
    mastercam::control::HostScope host;
    mastercam::operation record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    int32_t opId = mastercam::control::addOperation(record);
    std::vector<mastercam::control::ChainMember> members;
    members.reserve(kMembers);
    for (int i = 0; i < kMembers; ++i) {
        members.push_back({mastercam::control::addLine({double(i), 0, 0}, {double(i + 1), 0, 0})});
    }
    mastercam::control::addChain(opId, mastercam::control::makeChain(std::move(members), false));
    for (auto _ : state) {
        CountingListener listener;
        mastercam::ChainManager(static_cast<uint32_t>(opId)).traverse(&listener);
        benchmark::DoNotOptimize(listener.lines);
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
    state.SetBytesProcessed(state.iterations() * kMembers * 2 * int64_t(sizeof(mastercam::ent)));
}
BENCHMARK(BM_ChainTraversal)->Unit(benchmark::kMillisecond);

// The floor: zeroing a buffer and copying each member's record into it twice,
// from as many distinct records as the chain has members (1.2 GB, out of cache
// as the host's records are).
void BM_RecordCopyReference(benchmark::State& state) {
    std::vector<mastercam::ent> records(kMembers);
    std::memset(static_cast<void*>(records.data()), 1, records.size() * sizeof(mastercam::ent));
    mastercam::ent buffer;
    for (auto _ : state) {
        for (int i = 0; i < kMembers; ++i) {
            for (int pass = 0; pass < 2; ++pass) {
                std::memset(static_cast<void*>(&buffer), 0, sizeof buffer);
                std::memcpy(static_cast<void*>(&buffer), &records[size_t(i) % records.size()], sizeof buffer);
                benchmark::DoNotOptimize(buffer);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
    state.SetBytesProcessed(state.iterations() * kMembers * 2 * int64_t(sizeof(mastercam::ent)));
}
BENCHMARK(BM_RecordCopyReference)->Unit(benchmark::kMillisecond);

}  // namespace
