// Helpers shared by the generation stages: their listing lines and
// progress records.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qx::generator {

// A plain line of the listing (the run's log).
void gen_listing_line(std::string_view text);
// " Fehler beim Lesen der Werte aus Binär-Datei Fehlernummer: " and the
// code in 4 columns.
void gen_read_error_line(int32_t code);
// " Die Werte aus der Binärdatei <file> können nicht allokiert werden!"
void gen_allocation_line(std::string_view file);
// The console record "+" + `blanks` blanks + text, over the current line.
void gen_progress_record(int32_t blanks, std::string_view text);
// i and n in 7 columns each, joined by " von ".
std::string gen_of_count(int32_t i, int32_t n);

}  // namespace qx::generator
