// The chain of custody of an order: the stamps in COC.DBF and the status
// the newest of them gives the order. Headless; one thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel::engine {
class Cursor;
}

namespace vantrel::dispatch {

// Minutes after midnight of a stamp time "hh:nn AM/PM"; nullopt for any
// other text (such a stamp counts as the earliest of its day).
std::optional<int> stampMinutes(std::string_view time);

// The STAT_CODE of the newest stamp `custody` shows that has one: latest
// STAMP_DATE, then latest STAMP_TIME; of stamps equal in both, the one
// written last. Nothing when no stamp has a status. The cursor's position
// is undefined afterwards.
std::optional<std::string> newestStampStatus(engine::Cursor& custody);

// Closing the chain-of-custody detail: the newest stamp's status goes into
// the order (put in edit, posted with the order) when it differs. Without
// such a stamp the order keeps its status. True when the order changed.
bool takeNewestStampStatus(engine::Cursor& custody, engine::Cursor& order);

}  // namespace vantrel::dispatch
