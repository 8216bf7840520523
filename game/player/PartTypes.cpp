// Names of the part enumerations.
#include "game/player/PartTypes.h"

#include <iterator>

namespace game {

// Looks the id up in kPartIdNames after checking both ends; data() is null-terminated because the
// names are string literals.
const char* PartIdName(PartId id) {
    const auto i = static_cast<std::int32_t>(id);
    return i >= 0 && i < static_cast<std::int32_t>(std::size(kPartIdNames)) ? kPartIdNames[i].data()
                                                                            : "none";
}

}  // namespace game
