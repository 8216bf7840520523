// CurrencyManager on the engine's stored settings.
#include "tolvi/currency/CurrencyManager.h"

#include <algorithm>
#include <limits>

#include "engine/core/PlayerPrefs.h"

namespace com::Tolvi {

namespace {
// Sums are taken in 64 bits and kept within 32: a huge quantity saturates instead of wrapping
// the amount round to the other sign.
int Saturate(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max()));
}
}  // namespace

CurrencyManager::CurrencyManager(std::string customKeyName) : keyName(std::move(customKeyName)) {
    if (!engine::PlayerPrefs::HasKey(keyName)) {
        currentCurrency_ = 0;
        Save();
    } else {
        currentCurrency_ = engine::PlayerPrefs::GetInt(keyName);
    }
}

void CurrencyManager::Add(std::int32_t quantity) {
    currentCurrency_ = std::min(Saturate(std::int64_t{currentCurrency_} + quantity), MAXCURRENCY);
    Save();
}

void CurrencyManager::Substract(std::int32_t quantity) {
    currentCurrency_ = std::max(Saturate(std::int64_t{currentCurrency_} - quantity), 0);
    Save();
}

void CurrencyManager::Save() {
    engine::PlayerPrefs::SetInt(keyName, currentCurrency_);
}

}  // namespace com::Tolvi
