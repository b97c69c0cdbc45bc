// What reading a record costs in memory, counted through the program's own allocator:
// this executable replaces operator new and delete to keep the peak of live bytes.
#include "client/records/RecordReader.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

namespace {

std::atomic<size_t> g_live{0};
std::atomic<size_t> g_peak{0};

void* Allocate(size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    const size_t live = g_live += malloc_usable_size(p);
    size_t peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) { }
    return p;
}

void Release(void* p) noexcept
{
    if (!p) return;
    g_live -= malloc_usable_size(p);
    std::free(p);
}

// The peak of live bytes above what was live when it was made.
class PeakScope {
public:
    PeakScope() : base_(g_live.load()) { g_peak = base_; }
    size_t Peak() const { return g_peak.load() - base_; }

private:
    size_t base_;
};

TEST(RecordMemory, NestingCostsNoMemoryPerLevel)
{
    struct Case {
        const char* name;
        std::string text;
    };
    const size_t n = 4u << 20;
    const Case cases[] = {
        {"main line nested", std::string(n, '(') + ";B[aa]" + std::string(n, ')')},
        {"never closed", "(;B[aa]" + std::string(n, '(')},
        {"skipped variation", "(;B[aa](;W[bb])(" + std::string(n, '(') + ";W[cc])"},
        {"inside a diagram", "(;B[aa](;RN[1]PT[1];W[bb]" + std::string(n, '(') + ")"},
    };
    for (const Case& c : cases) {
        PeakScope scope;
        const TRecordReadResult r = ReadGameRecord(c.text);
        EXPECT_TRUE(r.Ok) << c.name;
        EXPECT_LT(scope.Peak(), 1u << 20) << c.name << ": " << scope.Peak() << " bytes";
    }
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }
