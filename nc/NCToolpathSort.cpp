// The fragment sort of NCToolpath.

#include "nc/NCToolpath.h"
#include "nc/ParallelMergeSort.h"

void NCToolpath::sortFragments(const Vector3D& point) {
    // Cleared first, set only once the sort has succeeded: a failed sort leaves
    // the references in an intermediate order that must not be used.
    referencesSorted = false;
    references.clear();
    references.reserve(fragments.size());
    uint32_t firstMove = moveCount;
    for (auto it = fragments.rbegin(); it != fragments.rend(); ++it) {
        firstMove -= it->getMoveCount();
        references.push_back(FragmentReference{&*it, firstMove});
    }
    CompareFragments compare{point, this};
    parallelMergeSort(references.data(), references.size(), compare);
    referencesSorted = true;
}
