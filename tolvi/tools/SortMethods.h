// In-place quick sorts over inclusive index ranges: integers, reals with a tolerance, and
// objects by their IQuickSortCompatible key. Lists are vectors; arrays are any contiguous span.
#pragma once

#include <span>
#include <vector>

#include "tolvi/tools/IQuickSortCompatible.h"

namespace com::Tolvi::Tools {

// Ranges are left ... right, both included; a range reaching past the container is cut to it.
// Partition puts the first element of the range in its final place and returns that index.
// Reals within `tolerance` of each other may end in either order among themselves; NaNs go last.
// Object entries must not be null; the objects are moved, never copied.
class SortMethods {
  public:
    SortMethods() = delete;

    static void Quick_Sort(std::vector<int>& arr, int left, int right);
    static int Partition(std::vector<int>& arr, int left, int right);
    static void Quick_Sort(std::span<int> arr, int left, int right);
    static int Partition(std::span<int> arr, int left, int right);

    static void Quick_Sort32(std::vector<float>& arr, int left, int right, float tolerance);
    static int Partition32(std::vector<float>& arr, int left, int right, float tolerance);
    static void Quick_Sort32(std::span<float> arr, int left, int right, float tolerance);
    static int Partition32(std::span<float> arr, int left, int right, float tolerance);

    static void Quick_Sort64(std::vector<double>& arr, int left, int right, double tolerance);
    static int Partition64(std::vector<double>& arr, int left, int right, double tolerance);
    static void Quick_Sort64(std::span<double> arr, int left, int right, double tolerance);
    static int Partition64(std::span<double> arr, int left, int right, double tolerance);

    static void Quick_Sort(std::vector<IQuickSortCompatible*>& arr, int left, int right);
    static int Partition(std::vector<IQuickSortCompatible*>& arr, int left, int right);
    static void Quick_Sort(std::span<IQuickSortCompatible*> arr, int left, int right);
    static int Partition(std::span<IQuickSortCompatible*> arr, int left, int right);
};

}  // namespace com::Tolvi::Tools
