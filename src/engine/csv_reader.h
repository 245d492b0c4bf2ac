#pragma once
// Records of delimited text: double quotes around a field, a doubled quote
// inside standing for one; LF, CR and CRLF end a record; empty lines give no
// record; records may differ in length; fields are never trimmed.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/table_cells.h"
#include "platform/result.h"

namespace miravel {

struct CsvRecords {
    TableRows records;
    bool over_limit = false;  // reading stopped at record limit + 1
};

// The error is the reader's own wording of the fault, in Portuguese.
Result<CsvRecords> read_csv_records(std::string_view text, char delimiter, std::size_t limit);

}  // namespace miravel
