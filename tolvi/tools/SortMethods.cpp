// One quick sort behind every element type: first-element pivot, scans from both ends.
#include "tolvi/tools/SortMethods.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace com::Tolvi::Tools {
namespace {

struct IntOrder {
    int Key(int v) const { return v; }
    bool Less(int a, int b) const { return a < b; }
    bool Near(int a, int b) const { return a == b; }
};

struct ObjectOrder {
    int Key(const IQuickSortCompatible* o) const { return o->GetValue(); }
    bool Less(int a, int b) const { return a < b; }
    bool Near(int a, int b) const { return a == b; }
};

template <class Real>
struct RealOrder {
    Real tolerance;
    Real Key(Real v) const { return v; }
    // NaN counts as larger than every number, so the order stays consistent and scans stop.
    bool Less(Real a, Real b) const { return a < b || (std::isnan(b) && !std::isnan(a)); }
    bool Near(Real a, Real b) const { return (a >= b ? a - b : b - a) <= tolerance; }
};

// Cuts the range to the container; false when nothing is left to order.
bool FitRange(std::size_t size, int& left, int& right) {
    left = std::max(left, 0);
    if (static_cast<long long>(right) >= static_cast<long long>(size))
        right = static_cast<int>(size) - 1;
    return left < right;
}

template <class T, class Order>
int PartitionRange(std::span<T> arr, int left, int right, const Order& order) {
    const auto pivot = order.Key(arr[left]);
    // The pivot value always stays between the two scans, so they meet on it and never cross.
    bool skipLeft = true;
    for (;;) {
        while (order.Less(order.Key(arr[left]), pivot)) ++left;
        while (order.Less(pivot, order.Key(arr[right]))) --right;
        if (left >= right) return right;
        const auto a = order.Key(arr[left]);   // not smaller than the pivot
        const auto b = order.Key(arr[right]);  // not greater than the pivot
        const bool aIsPivot = !order.Less(pivot, a);
        const bool bIsPivot = !order.Less(b, pivot);
        if (aIsPivot && bIsPivot) {
            // Exchanging two pivot values changes nothing: step past one of them instead,
            // alternating sides so runs of equal values split in the middle.
            if (skipLeft)
                ++left;
            else
                --right;
            skipLeft = !skipLeft;
        } else if (bIsPivot && order.Near(a, b)) {
            // Near enough to the pivot to stay on its left; the pivot value at `right` remains
            // between the scans.
            ++left;
        } else {
            std::swap(arr[left], arr[right]);
        }
    }
}

template <class T, class Order>
void SortRange(std::span<T> arr, int left, int right, const Order& order) {
    while (left < right) {
        int p = PartitionRange(arr, left, right, order);
        // Nest into the shorter side and loop over the longer, so depth stays logarithmic.
        if (p - left < right - p) {
            SortRange(arr, left, p - 1, order);
            left = p + 1;
        } else {
            SortRange(arr, p + 1, right, order);
            right = p - 1;
        }
    }
}

template <class T, class Order>
void Sort(std::span<T> arr, int left, int right, const Order& order) {
    if (FitRange(arr.size(), left, right)) SortRange(arr, left, right, order);
}

template <class T, class Order>
int Part(std::span<T> arr, int left, int right, const Order& order) {
    return FitRange(arr.size(), left, right) ? PartitionRange(arr, left, right, order) : right;
}

}  // namespace

void SortMethods::Quick_Sort(std::vector<int>& arr, int left, int right) {
    Sort(std::span<int>(arr), left, right, IntOrder{});
}
int SortMethods::Partition(std::vector<int>& arr, int left, int right) {
    return Part(std::span<int>(arr), left, right, IntOrder{});
}
void SortMethods::Quick_Sort(std::span<int> arr, int left, int right) {
    Sort(arr, left, right, IntOrder{});
}
int SortMethods::Partition(std::span<int> arr, int left, int right) {
    return Part(arr, left, right, IntOrder{});
}

void SortMethods::Quick_Sort32(std::vector<float>& arr, int left, int right, float tolerance) {
    Sort(std::span<float>(arr), left, right, RealOrder<float>{tolerance});
}
int SortMethods::Partition32(std::vector<float>& arr, int left, int right, float tolerance) {
    return Part(std::span<float>(arr), left, right, RealOrder<float>{tolerance});
}
void SortMethods::Quick_Sort32(std::span<float> arr, int left, int right, float tolerance) {
    Sort(arr, left, right, RealOrder<float>{tolerance});
}
int SortMethods::Partition32(std::span<float> arr, int left, int right, float tolerance) {
    return Part(arr, left, right, RealOrder<float>{tolerance});
}

void SortMethods::Quick_Sort64(std::vector<double>& arr, int left, int right, double tolerance) {
    Sort(std::span<double>(arr), left, right, RealOrder<double>{tolerance});
}
int SortMethods::Partition64(std::vector<double>& arr, int left, int right, double tolerance) {
    return Part(std::span<double>(arr), left, right, RealOrder<double>{tolerance});
}
void SortMethods::Quick_Sort64(std::span<double> arr, int left, int right, double tolerance) {
    Sort(arr, left, right, RealOrder<double>{tolerance});
}
int SortMethods::Partition64(std::span<double> arr, int left, int right, double tolerance) {
    return Part(arr, left, right, RealOrder<double>{tolerance});
}

void SortMethods::Quick_Sort(std::vector<IQuickSortCompatible*>& arr, int left, int right) {
    Sort(std::span<IQuickSortCompatible*>(arr), left, right, ObjectOrder{});
}
int SortMethods::Partition(std::vector<IQuickSortCompatible*>& arr, int left, int right) {
    return Part(std::span<IQuickSortCompatible*>(arr), left, right, ObjectOrder{});
}
void SortMethods::Quick_Sort(std::span<IQuickSortCompatible*> arr, int left, int right) {
    Sort(arr, left, right, ObjectOrder{});
}
int SortMethods::Partition(std::span<IQuickSortCompatible*> arr, int left, int right) {
    return Part(arr, left, right, ObjectOrder{});
}

}  // namespace com::Tolvi::Tools
