// The integer sort key through which SortMethods orders objects.
#pragma once

namespace com::Tolvi::Tools {

class IQuickSortCompatible {
  public:
    virtual ~IQuickSortCompatible() = default;
    virtual int GetValue() const = 0;
};

}  // namespace com::Tolvi::Tools
