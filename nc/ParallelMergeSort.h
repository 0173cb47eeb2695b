#pragma once
// A stable four-way merge sort whose comparison only says when a later element
// must go before an earlier one, so it also orders by relations that are not
// strict weak orders (std::stable_sort needs one). Above 512 elements the four
// quarter sorts and then the two half merges run as parallel jobs; the result
// is the same as the sequential mergeSort.

#include <cstddef>
#include <memory>

#include "base/Exception.h"
#include "base/ParallelJob.h"

// Merges the sorted runs a (earlier) and b (later) into `output`: b's head is
// taken only when compare(b's head, a's head), so equal elements keep their order.
template <class T, class Compare>
void mergeRuns(T* output, const T* a, size_t countA, const T* b, size_t countB, const Compare& compare) {
    const T* endA = a + countA;
    const T* endB = b + countB;
    while (a != endA && b != endB) {
        if (compare(*b, *a))
            *output++ = *b++;
        else
            *output++ = *a++;
    }
    while (a != endA)
        *output++ = *a++;
    while (b != endB)
        *output++ = *b++;
}

namespace mergesort_detail {

// Swaps positions i < j when the later element must go first.
template <class T, class Compare>
void exchange(T* array, size_t i, size_t j, const Compare& compare) {
    if (compare(array[j], array[i])) {
        T t = array[i];
        array[i] = array[j];
        array[j] = t;
    }
}

struct Quarters {
    size_t start[4];
    size_t size[4];
    explicit Quarters(size_t n) {
        size[0] = n / 4;
        size[1] = n / 2 - n / 4;
        size[2] = (n - n / 2) / 2;
        size[3] = n - n / 2 - size[2];
        start[0] = 0;
        start[1] = size[0];
        start[2] = n / 2;
        start[3] = n / 2 + size[2];
    }
};

}  // namespace mergesort_detail

// Sorts n elements of `array` in place with n elements of scratch space.
template <class T, class Compare>
void mergeSort(T* array, size_t n, T* scratch, const Compare& compare) {
    using mergesort_detail::exchange;
    switch (n) {
        case 0:
        case 1:
            return;
        case 2:
            exchange(array, 0, 1, compare);
            return;
        case 3:
            exchange(array, 0, 1, compare);
            exchange(array, 1, 2, compare);
            exchange(array, 0, 1, compare);
            return;
        case 4:
            exchange(array, 0, 1, compare);
            exchange(array, 2, 3, compare);
            exchange(array, 1, 3, compare);
            exchange(array, 0, 1, compare);
            exchange(array, 1, 2, compare);
            exchange(array, 0, 1, compare);
            return;
        default:
            break;
    }
    mergesort_detail::Quarters q(n);
    for (int k = 0; k < 4; ++k)
        mergeSort(array + q.start[k], q.size[k], scratch + q.start[k], compare);
    mergeRuns(scratch, array, q.size[0], array + q.start[1], q.size[1], compare);
    mergeRuns(scratch + n / 2, array + q.start[2], q.size[2], array + q.start[3], q.size[3], compare);
    mergeRuns(array, scratch, n / 2, scratch + n / 2, n - n / 2, compare);
}

// Sorts the four quarters, one part each.
template <class T, class Compare>
class MergeSortJob final : public SimpleParallelJob {
public:
    MergeSortJob(const Compare* compare, T* array, T* scratch, size_t n)
        : SimpleParallelJob(4), compare_(compare), array_(array), scratch_(scratch), n_(n) {}

    void run(uint32_t) override {
        mergesort_detail::Quarters q(n_);
        for (int64_t part = nextPart(); part >= 0; part = nextPart())
            mergeSort(array_ + q.start[part], q.size[part], scratch_ + q.start[part], *compare_);
    }

private:
    const Compare* compare_;
    T* array_;
    T* scratch_;
    size_t n_;
};

// Merges quarters 1 and 2 of the array into the first half of the scratch,
// quarters 3 and 4 into the second half.
template <class T, class Compare>
class MergeSortMergeJob final : public SimpleParallelJob {
public:
    MergeSortMergeJob(const Compare* compare, T* scratch, const T* array, size_t n)
        : SimpleParallelJob(2), compare_(compare), scratch_(scratch), array_(array), n_(n) {}

    void run(uint32_t) override {
        mergesort_detail::Quarters q(n_);
        for (int64_t part = nextPart(); part >= 0; part = nextPart()) {
            int k = static_cast<int>(2 * part);
            mergeRuns(scratch_ + q.start[k], array_ + q.start[k], q.size[k], array_ + q.start[k + 1],
                      q.size[k + 1], *compare_);
        }
    }

private:
    const Compare* compare_;
    T* scratch_;
    const T* array_;
    size_t n_;
};

// Runs a job; a failed job or an exception from it becomes a RuntimeException
// with `message`.
template <class Job>
void executeSortJob(Job& job, const char16_t* message) {
    bool done;
    try {
        done = job.execute();
    } catch (Exception&) {
        done = false;
    }
    if (!done)
        QOR_THROW(RuntimeException(message));
}

// Sorts [first, first + n) in place.
template <class T, class Compare>
void parallelMergeSort(T* first, size_t n, const Compare& compare) {
    if (n <= 512) {
        std::unique_ptr<T[]> scratch(n == 0 ? nullptr : new T[n]());
        mergeSort(first, n, scratch.get(), compare);
        return;
    }
    std::unique_ptr<T[]> scratch(new T[n]());
    MergeSortJob<T, Compare> sortJob(&compare, first, scratch.get(), n);
    executeSortJob(sortJob, u"Failed to do parallized sort.");
    MergeSortMergeJob<T, Compare> mergeJob(&compare, scratch.get(), first, n);
    executeSortJob(mergeJob, u"Failed to do parallized merge.");
    mergeRuns(first, scratch.get(), n / 2, scratch.get() + n / 2, n - n / 2, compare);
}
