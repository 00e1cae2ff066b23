// Header of the matrix result files of the task server's job types: an
// INI-style description of the table ("[TASK-SERVER]", "[MatrixHeader]")
// followed by the "[MATRIX]" section line and "Start=" that open each table.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace qx {

// Writes the header (unless header_done) and the table section to the text
// unit `unit`, open for writing. A negative `start` suppresses the table
// section; without `start` the section ends with a bare "Start=". Returns
// false as soon as a write fails (the lines written before it stay).
bool MATRIX_WRITE_HEADER(int32_t unit, std::string_view job, std::string_view key,
                         std::string_view delimiter, int32_t row_header, int32_t col_header,
                         int32_t count_row, int32_t count_col, std::string_view row_header_type,
                         std::string_view col_header_type, std::string_view value_type,
                         std::optional<int32_t> start = std::nullopt, int32_t count_matrix = 1,
                         bool header_done = false);

}  // namespace qx
