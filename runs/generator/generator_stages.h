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
// Whether a generated value is a finite number. When it is not (e^v beyond
// single precision, or parameters beyond it), the ERROR entry
// "<section>: Der generierte Wert <where> liegt ausserhalb des Zahlenbereichs
// (Parameter aus <InputFile>)!" is written and the generation must stop.
bool gen_value_in_range(float w, std::string_view section, std::string_view input_file, std::string_view where);

}  // namespace qx::generator
