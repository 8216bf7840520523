// CurrencyManager: the soft-currency counter, one amount capped at MAXCURRENCY and kept in the
// stored settings under a configurable key, written back on every change.
#pragma once

#include <cstdint>
#include <string>

namespace com::Tolvi {

class CurrencyManager {
  public:
    static constexpr int MAXCURRENCY = 9999;

    std::string keyName;

    // Reads the stored amount, storing 0 at once when the key is new.
    explicit CurrencyManager(std::string customKeyName = "Money");

    int CurrentCurrency() const { return currentCurrency_; }
    // Changes only the amount in memory; Save stores it.
    void SetCurrentCurrency(int value) { currentCurrency_ = value; }

    // Capped at MAXCURRENCY only: a negative quantity lowers the amount without a floor.
    void Add(std::int32_t quantity);
    // Floored at 0 only: a negative quantity raises the amount without the cap.
    void Substract(std::int32_t quantity);
    void Save();

  private:
    int currentCurrency_ = 0;
};

}  // namespace com::Tolvi
