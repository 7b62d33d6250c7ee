// The text form of the placement file: a strict reader and the exact pretty form we write.
#pragma once

#include <string>
#include <string_view>

#include "common/expected.h"
#include "placement/placement_record.h"

namespace ostrelka::placement {

// Reads one JSON object of label -> record. Any fault (byte-order mark, a key given twice, a
// missing key, a value of the wrong type or range, a label whose value is no object, anything but
// white space after the object) rejects the whole text. Unknown keys inside a record are skipped.
Expected<PlacementRecords> parse_placement_records(std::string_view text);

// Two-space indentation, one space after each colon, LF line ends, no final newline, the record's
// keys in file order; "{}" when there are no records.
std::string format_placement_records(const PlacementRecords& records);

}  // namespace ostrelka::placement
