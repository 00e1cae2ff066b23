// The section reader of the domain catalogue, driven by a table of columns.
//
// A section is a header line [Name], a key line "Fields=" with the column
// names separated by "|", a key line "CountValues=" with the row count n and
// the n data rows after the CountValues line ("#" lines among them are
// skipped). The Fields value is cut into the section's fixed number of
// column slots; a slot's name, upper-cased, picks the column of the table
// that reads the cells under it. Every row becomes one entry record, in row
// order. Each failure writes one ERROR entry to the log and ends the reading
// with false.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue_table.h"

namespace qx {

// How a column's cells are converted.
enum class CellKind {
  Int32,  // decimal whole number within 32 bits, blanks ignored, empty is 0
  Int16,  // the same within 16 bits
  Real,   // decimal number into single precision, blanks ignored, empty is 0.0
  Text,   // the cell as cut from the row, without trailing blanks
};

// A converted cell.
struct CellValue {
  int32_t integer = 0;
  float real = 0.0f;
  std::string_view text;
};

// One recognised column: its upper-case name, its conversion and where the
// converted cell goes in the entry record (nullptr: tested, then dropped).
template <typename Record>
struct CatalogueColumn {
  std::string_view name;
  CellKind kind;
  void (*store)(Record&, const CellValue&);
};

// The log texts of a section; each is followed by the section name, the
// key texts by the quoted key name first.
struct SectionTexts {
  std::string_view fields_lead;  // before "\"Fields\" "
  std::string_view count_lead;   // before "\"CountValues\" "
  std::string_view alloc;
  std::string_view end_of_file;
  std::string_view save;         // empty: the section has no save failure
};

inline constexpr SectionTexts kSectionTextsGerman{"Fehler beim Lesen von ", "Fehler beim Lesen von ",
                                                   "Fehler beim Allokieren: ",
                                                   "Dateiende beim Lesen erreicht: ",
                                                   "Fehler beim Speichern: "};

template <typename Record>
struct CatalogueSection {
  std::string_view name;
  int32_t slots;
  std::span<const CatalogueColumn<Record>> columns;
  // The column whose cell names the row in the save failure.
  std::string_view key_column;
  SectionTexts texts;
  // Values derived from the stored fields, formed before the entry is kept.
  void (*derive)(Record&) = nullptr;
};

// --- The shared steps (catalogue_sections.cpp) --------------------------------

// Reads Fields into `slot_names` (upper-cased, `slots` of them, blank when
// Fields holds fewer names); logs and gives false when Fields is missing,
// empty or cannot be read.
bool catalogue_read_fields(int32_t unit, std::string_view section, int32_t slots,
                           const SectionTexts& texts, std::vector<std::string>& slot_names);

// Reads CountValues into `count`; logs and gives false when it is missing,
// not a whole number, below 1 or cannot be read. The unit then stands on the
// line after the CountValues line.
bool catalogue_read_count(int32_t unit, std::string_view section, const SectionTexts& texts,
                          int32_t& count);

enum class RowRead { Row, Failed };
// The next data row (cut to 512 characters), "#" lines skipped; logs the end
// of the file or a line that cannot be read.
RowRead catalogue_next_row(int32_t unit, std::string_view section, const SectionTexts& texts,
                           std::string& line);

// Converts a cell; false when it does not convert.
bool catalogue_convert(CellKind kind, std::string_view cell, CellValue& value);

// Log entries of kind ERROR.
void catalogue_log_line(std::string_view line);
void catalogue_log_text(std::string_view lead, std::string_view section);
void catalogue_log_save(std::string_view lead, std::string_view key, std::string_view section);

// The j-th cell (from 1) of a row, without leading and trailing blanks.
std::string catalogue_cell(std::string_view line, int32_t j);

// --- The reader ---------------------------------------------------------------

template <typename Record>
bool catalogue_read_section(int32_t unit, const CatalogueSection<Record>& sec, CatalogueTable<Record>& table) {
  std::vector<std::string> slot_names;
  if (!catalogue_read_fields(unit, sec.name, sec.slots, sec.texts, slot_names)) return false;

  int32_t n = 0;
  const bool count_ok = catalogue_read_count(unit, sec.name, sec.texts, n);
  if (!count_ok) {
    table.set_count(n);
    return false;
  }

  if (!table.make(n)) {
    catalogue_log_text(sec.texts.alloc, sec.name);
    return false;
  }

  // The column under each slot, resolved once: -1 for a slot that names none.
  std::vector<int32_t> slot_column(slot_names.size(), -1);
  for (size_t j = 0; j < slot_names.size(); ++j) {
    for (size_t c = 0; c < sec.columns.size(); ++c) {
      if (slot_names[j] == sec.columns[c].name) {
        slot_column[j] = static_cast<int32_t>(c);
        break;
      }
    }
  }

  std::string line;
  for (int32_t r = 0; r < n;) {
    if (catalogue_next_row(unit, sec.name, sec.texts, line) != RowRead::Row) {
      table.set_count(r);
      return false;
    }
    Record rec{};
    std::string key_cell;
    for (size_t j = 0; j < slot_names.size(); ++j) {
      if (slot_column[j] < 0) continue;
      const CatalogueColumn<Record>& col = sec.columns[static_cast<size_t>(slot_column[j])];
      const std::string cell = catalogue_cell(line, static_cast<int32_t>(j) + 1);
      CellValue v;
      if (!catalogue_convert(col.kind, cell, v)) {
        catalogue_log_line(line);
        table.set_count(r);
        return false;
      }
      if (col.store) col.store(rec, v);
      if (col.name == sec.key_column) key_cell = cell;
    }
    if (sec.derive) sec.derive(rec);
    ++r;
    Record* slot = table.new_entry(r);
    if (!slot) {
      // A section without a save text reports the lost entry as memory that
      // could not be had.
      if (sec.texts.save.empty()) {
        catalogue_log_text(sec.texts.alloc, sec.name);
      } else {
        catalogue_log_save(sec.texts.save, key_cell, sec.name);
      }
      table.set_count(r - 1);
      return false;
    }
    *slot = rec;
  }
  table.set_count(n);
  return true;
}

}  // namespace qx
