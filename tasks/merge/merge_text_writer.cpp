/*
 * Turns what the reader left in the module state into the lines of the merged text result.
 * TMERG_PROCESS_WRITEHEADER writes the header for the layout that Row and Col select, and
 * TMERG_PROCESS_WRITEINPUT adds the lines of one input per call, through the matrix or the series
 * writer. The value arrays hold just the current input, so they must be filled before its call.
 * TMERG_PROCESS_WRITEDATEMATRIX instead writes a complete date matrix in one call. Failures are
 * logged here and returned as false.
 */
#include "tasks/merge/merge_text_writer.h"

#include <charconv>

#include "core/edit_descriptor.h"
#include "core/matrix_header.h"
#include "core/unit_table.h"
#include "timeseries/date_text.h"

namespace qx {

namespace {

std::string_view delim(const MergeJob& job) { return job.Delimiter.view(); }

bool write(int32_t unit, std::string_view line) { return unit_write_line(unit, line) == UnitError::None; }

std::string real(float v, int w, int p) {
  std::string s;
  put_F(s, v, w, p);
  return s;
}
std::string integer(int32_t v, int w) {
  std::string s;
  put_I(s, v, w);
  return s;
}
std::string trimmed(std::string_view s) { return std::string(trim_right_blanks(s)); }
std::string cut(std::string_view s, int w) { return trimmed(s.substr(0, static_cast<size_t>(w))); }

// The German date text of 19 characters.
std::string date19(double t) {
  char intern[17];
  DATE_R82TEXT17(t, MutableText(intern, 17));
  char ger[19];
  DATE_INTERN2GER(std::string_view(intern, 17), MutableText(ger, 19));
  return std::string(ger, 19);
}

// Stands in the result in place of an input's values: for input 3 and delimiter ";" the line is "
// 3;ERROR  Input 3; no file found!".
void error_line(int32_t unit, std::string_view d, int32_t i, std::string_view tail) {
  std::string l = merge_i5(i);
  l += d;
  l += "ERROR";
  l += " ";
  l += " Input";
  l += " " + merge_int(i);
  l += d;
  l += tail;
  write(unit, l);
}

// Blanks on both sides are dropped and the rest must be a number up to its last character: "  8 "
// gives 8, while "8.2", "8 2" and a blank text give false. A minus sign is accepted, so callers
// have to test the range themselves.
bool parse_uint(std::string_view text, int& out) {
  const std::string s(trim_right_blanks(text.substr(text.find_first_not_of(' ') == std::string_view::npos
                                                         ? text.size()
                                                         : text.find_first_not_of(' '))));
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

// The width w must be 1 to 512 and the decimals p 0 to w - 1: LenOut 8 with DecimalOut 2 passes, 2
// with 2 does not. The lower limit on w also matters to the matrix writer, which builds a text of
// w - 1 blanks.
bool merge_formats(const MergeJob& job, int& w, int& p) {
  if (!parse_uint(job.LenOut.view(), w) || w < 1 || w > 512) {
    merge_error(merge_join(job.section.view(), ":Attribute LenOut not valid! {TMERG_PROCESS}"));
    return false;
  }
  if (!parse_uint(job.DecimalOut.view(), p) || p < 0 || p >= w) {
    merge_error(merge_join(job.section.view(), ":Attribute DecimalOut not valid! {TMERG_PROCESS}"));
    return false;
  }
  return true;
}

void TMERG_JOINLINE(std::string_view a, std::string_view b, std::string_view c, std::string_view d,
                    std::string_view separator, std::string& line) {
  // The line is overwritten before the pieces are read, so none of them may be a view into it.
  line.assign(" ");
  line += trim_right_blanks(a);
  line += separator;
  line += trim_right_blanks(b);
  line += separator;
  line += trim_right_blanks(c);
  line += separator;
  line += trim_right_blanks(d);
}

void TMERG_JOINLINE_CUT(std::string_view a, std::string_view crow, std::string_view ccol, std::string_view cmatrix,
                        std::string_view separator, int32_t length, std::string& line) {
  // A length below 1 means no cutting. Just the row and column results are shortened; the key and
  // the values keep their full length.
  if (length >= 1) {
    crow = crow.substr(0, std::min(crow.size(), static_cast<size_t>(length)));
    ccol = ccol.substr(0, std::min(ccol.size(), static_cast<size_t>(length)));
  }
  TMERG_JOINLINE(a, crow, ccol, cmatrix, separator, line);
}

// The header's size follows from Row and Col. With n = 4 inputs and matrices of 10 rows by 3
// columns, a chosen row gives 4 x 3, a chosen column 4 x 10, a single cell 4 x 1, and no choice
// gives 10 x 3 with a matrix count of 4.
bool TMERG_PROCESS_WRITEHEADER(MergeJob& job, int32_t n, int32_t unit, bool matrix_only) {
  int32_t rh = 0, ch = 1, cr = n, cc = 0, cm = 1, start = 5;
  std::string rt = "STRING", ct;
  if (job.Row >= 1 && job.Col >= 1) {
    ch = 0, cc = 1, ct = job.ColHeaderType.str();
  } else if (job.Row >= 1 && job.Col == 0) {
    cc = job.CountCol, ct = job.ColHeaderType.str();
  } else if (job.Row == 0 && job.Col >= 1) {
    // A chosen column is written lying down, one line per input, so the inputs' rows become the
    // result's columns and the row header type describes them.
    cc = job.CountRow, ct = job.RowHeaderType.str();
  } else {
    rh = 1, cr = job.CountRow, cc = job.CountCol, rt = job.RowHeaderType.str(), ct = job.ColHeaderType.str();
    cm = n, start = 3;
  }
  if (!MATRIX_WRITE_HEADER(unit, "MERGE", job.Key.view(), delim(job), rh, ch, cr, cc, rt, ct,
                           job.MatrixValueType.view(), start, cm, matrix_only)) {
    merge_error("Error while writing Merge-Headers!");
    return false;
  }
  return true;
}

bool TMERG_PROCESS_WRITEINPUT(MergeJob& job, int32_t i, int32_t k, int32_t unit, int32_t first, int32_t last) {
  const std::string_view f = job.InputFormat.view();
  // An input format other than TXT or BIN writes nothing and still counts as success.
  bool ok = true;
  if (f == "TXT") ok = TMERG_PROCESS_WRITEMATRIX(job, i, k, unit);
  else if (f == "BIN") ok = TMERG_PROCESS_WRITETABLE(job, i, k, unit, first, last);
  if (!ok) {
    merge_error("Error while writing Inputs \"" + trimmed(merge_i5(i)) + "\"!");
    return false;
  }
  return true;
}

bool TMERG_PROCESS_WRITETABLE(MergeJob& job, int32_t i, int32_t k, int32_t unit, int32_t first, int32_t last) {
  MergeModuleState& s = merge_state();
  const std::string err = "Error while writing Header or Values!";
  const std::string_view d = delim(job);
  // An input without a file gets its error line and returns true, so the run goes on to the next
  // input.
  if (s.M_I4ALLOC[k - 1] == -1) {
    error_line(unit, d, i, " no file found!");
    return true;
  }
  int w = 0, p = 0;
  if (!merge_formats(job, w, p)) return false;
  const int32_t n = last - first + 1;
  // Keys are looked up by input counter, not by input number; a counter outside the table gives an
  // empty key, which keeps the item count of the line.
  auto key = [&](int32_t x) { return x >= 1 && x <= static_cast<int32_t>(s.M_CHEADCOL.size()) ? trimmed(s.M_CHEADCOL[x - 1]) : std::string(); };
  auto fail = [&] {
    merge_error(err);
    return false;
  };
  const std::string i5 = merge_i5(i);
  // One time step per input: the step Row of the current series, with a heading line ahead of the
  // first input. A Row above CountRow matches no branch, so nothing is written.
  if (job.Col == 0 && job.Row >= 1 && job.Row <= job.CountRow) {
    if (i == first && !write(unit, merge_i5(first) + std::string(d) + "Key" + std::string(d) + "Date" +
                                       std::string(d) + "Value"))
      return fail();
    const size_t j = static_cast<size_t>(job.Row - 1);
    if (!write(unit, i5 + std::string(d) + key(k) + std::string(d) + date19(s.M_R8ALLOC[j]) + std::string(d) +
                         real(s.M_R4ALLOC[j], w, p)))
      return fail();
  } else if (job.Row == 0 && job.Col == i) {
    if (!write(unit, i5 + std::string(d) + "Key" + std::string(d) + "Date" + std::string(d) + "Value"))
      return fail();
    // Here Col is an input number: just that input writes, and it writes its whole series.
    for (int32_t j = 0; j < job.CountRow; ++j)
      if (!write(unit, i5 + std::string(d) + key(k) + std::string(d) + date19(s.M_R8ALLOC[j]) + std::string(d) +
                           real(s.M_R4ALLOC[j], w, p)))
        return fail();
  } else if (job.Row == 0 && job.Col == 0) {
    // The first input writes the heading with the keys of all n inputs, so those must be known by
    // now. Its dates also become the date column of every line, which means the inputs have to
    // share the same time steps.
    if (i == first) {
      std::string h = "Date";
      for (int32_t m = 1; m <= n; ++m) h += std::string(d) + key(m);
      if (!write(unit, h)) return fail();
      for (int32_t j = 0; j < job.CountRow && j < static_cast<int32_t>(s.M_CDATE.size()); ++j)
        s.M_CDATE[j] = date19(s.M_R8ALLOC[j]);
    }
    // Each input's values are copied into column k, because the next input reuses M_R4ALLOC and a
    // line needs the values of all inputs.
    for (int32_t j = 1; j <= job.CountRow && j <= s.M_R4ERGXY2D.rows; ++j)
      if (k <= s.M_R4ERGXY2D.cols) s.M_R4ERGXY2D.at(j, k) = s.M_R4ALLOC[j - 1];
    // The lines can go out just now, once the columns are gathered.
    if (i == last) {
      std::string line;
      for (int32_t j = 1; j <= job.CountRow && j <= s.M_R4ERGXY2D.rows; ++j) {
        line = trimmed(s.M_CDATE[j - 1]);
        for (int32_t m = 1; m <= n && m <= s.M_R4ERGXY2D.cols; ++m) line += std::string(d) + real(s.M_R4ERGXY2D.at(j, m), w, p);
        if (!write(unit, line)) return fail();
      }
    }
  }
  return true;
}

bool TMERG_PROCESS_WRITEMATRIX(MergeJob& job, int32_t i, int32_t k, int32_t unit) {
  MergeModuleState& s = merge_state();
  const std::string d(delim(job));
  if (s.M_I4ALLOC[k - 1] == -1) {
    error_line(unit, d, i, " no file found!");
    return true;
  }
  int w = 0, p = 0;
  if (!merge_formats(job, w, p)) return false;
  // A zero right-aligned in w columns; it fills the row or column result that has no single index
  // in the chosen layout.
  const std::string c0 = std::string(static_cast<size_t>(w - 1), ' ') + "0";
  // Formatted header or cell by type word; false for an unknown one.
  auto fmt = [&](std::string_view type, const std::vector<int32_t>& ia, const std::vector<float>& ra,
                 const std::vector<std::string>& ca, int32_t x, std::string& out) {
    type = trim_right_blanks(type);
    // An index past the filled array, or an x of 0, which wraps to a huge number, yields an empty
    // text and still true; false is kept for an unknown type word.
    const size_t ix = static_cast<size_t>(x - 1);
    if (type == "INT") out = ix < ia.size() ? integer(ia[ix], w) : std::string();
    else if (type == "SNGL") out = ix < ra.size() ? real(ra[ix], w, p) : std::string();
    else if (type == "STRING" || type == "DATE") out = ix < ca.size() ? trimmed(ca[ix]) : std::string();
    else return false;
    return true;
  };
  auto rowhdr = [&](int32_t r, std::string& out) {
    return fmt(job.RowHeaderType.view(), s.M_I4HEADROW, s.M_R4HEADROW, s.M_CHEADROW, r, out);
  };
  auto colhdr = [&](int32_t m, std::string& out) {
    return fmt(job.ColHeaderType.view(), s.M_I4HEADCOL, s.M_R4HEADCOL, s.M_CHEADCOL, m, out);
  };
  // Just the upper bounds are checked, so r and m must be at least 1.
  auto cell = [&](int32_t r, int32_t m, std::string& out) {
    const std::string_view t = job.MatrixValueType.view();
    if (t == "INT") out = r <= s.M_I4ERGXY2D.rows && m <= s.M_I4ERGXY2D.cols ? integer(s.M_I4ERGXY2D.at(r, m), w) : std::string();
    else if (t == "SNGL") out = r <= s.M_R4ERGXY2D.rows && m <= s.M_R4ERGXY2D.cols ? real(s.M_R4ERGXY2D.at(r, m), w, p) : std::string();
    else if (t == "STRING" || t == "DATE") out = r <= s.M_CERGXY2D.rows && m <= s.M_CERGXY2D.cols ? trimmed(s.M_CERGXY2D.at(r, m)) : std::string();
    else return false;
    return true;
  };
  // Returns true on purpose of the call chain: the error line replaces the input's line and no log
  // entry follows. In the whole-matrix layout, lines written earlier stay.
  auto no_entries = [&] {
    error_line(unit, d, i, " no entries found!");
    return true;
  };
  auto fail = [&](std::string_view err) {
    merge_error(err);
    return false;
  };
  const std::string i5 = merge_i5(i);
  const std::string i0 = merge_i5(0) + d;
  std::string line, a, b;
  if (job.Col == 0 && job.Row >= 1) {
    if (i == 1) {
      std::string h;
      // The heading list begins with a delimiter, as the value list v does below, so headings and
      // values stay in the same columns.
      for (int32_t m = 1; m <= job.CountCol; ++m) {
        if (!colhdr(m, a)) return no_entries();
        h += d + a;
      }
      TMERG_JOINLINE("Key", "Row-Result", "Col-Result", h, d, line);
      if (!write(unit, i0 + line)) return fail("Error while writing Headers!");
    }
    std::string v;
    if (!rowhdr(job.Row, b)) return no_entries();
    for (int32_t m = 1; m <= job.CountCol; ++m) {
      if (!cell(job.Row, m, a)) return no_entries();
      v += d + cut(a, w);
    }
    // With Row 2 and three columns the line holds the input number, the matrix key, row header 2,
    // the zero, and the three cells of row 2.
    TMERG_JOINLINE(job.MatrixKey.view(), cut(b, w), cut(c0, w), v, d, line);
    if (!write(unit, i5 + d + line)) return fail("");
  } else if (job.Row == 0 && job.Col >= 1) {
    if (i == 1) {
      std::string h;
      for (int32_t r = 1; r <= job.CountRow; ++r) {
        if (!rowhdr(r, a)) return no_entries();
        h += d + a;
      }
      TMERG_JOINLINE("Key", "Row-Result", "Col-Result", h, d, line);
      if (!write(unit, i0 + line)) return fail("Error while writing Headers!");
    }
    std::string v;
    if (!colhdr(job.Col, b)) return no_entries();
    for (int32_t r = 1; r <= job.CountRow; ++r) {
      if (!cell(r, job.Col, a)) return no_entries();
      v += d + cut(a, w);
    }
    TMERG_JOINLINE(job.MatrixKey.view(), cut(c0, w), cut(b, w), v, d, line);
    if (!write(unit, i5 + d + line)) return fail("");
  } else if (job.Row >= 1 && job.Col >= 1) {
    std::string rh, chd, c;
    // A header is formatted just when the matrix has one; otherwise its item stays empty, so the
    // cell keeps its position.
    if (job.RowHeader >= 1 && !rowhdr(job.Row, rh)) return no_entries();
    if (job.ColHeader >= 1 && !colhdr(job.Col, chd)) return no_entries();
    if (!cell(job.Row, job.Col, c)) return no_entries();
    TMERG_JOINLINE(job.MatrixKey.view(), rh, chd, c, d, line);
    if (!write(unit, i5 + d + line)) return fail("");
  } else if (job.Row == 0 && job.Col == 0) {
    // Each input writes a block of its own: a heading line numbered 0, one line per row with the
    // input number and key, and a blank line as the end mark.
    line = i0 + " Key" + d + cut(c0, w);
    for (int32_t m = 1; m <= job.CountCol; ++m) {
      if (!colhdr(m, a)) return no_entries();
      line += d + cut(a, w);
    }
    if (!write(unit, line)) return fail("Error while writing Column Headers!");
    for (int32_t r = 1; r <= job.CountRow; ++r) {
      if (!rowhdr(r, b)) return no_entries();
      line = i5 + d + " " + trimmed(job.MatrixKey.view()) + d + b;
      for (int32_t m = 1; m <= job.CountCol; ++m) {
        if (!cell(r, m, a)) return no_entries();
        line += d + a;
      }
      if (!write(unit, line)) return fail("Error while writing the Matrix!");
    }
    if (!write(unit, "")) return fail("Error while writing the Matrix!");
  }
  return true;
}

bool TMERG_PROCESS_WRITEDATEMATRIX(MergeJob& job, int32_t unit) {
  MergeModuleState& s = merge_state();
  int w = 0, p = 0;
  if (!merge_formats(job, w, p)) return false;
  const std::string d(delim(job));
  // A literal key goes into the matrix header and no heading line follows. Otherwise the header
  // gets an empty key and a line of column keys, starting with Datum_Zeit, names the series.
  const bool key_literal = job.key_var == 0;
  if (!MATRIX_WRITE_HEADER(unit, "MERGE", key_literal ? job.Key.view() : "", d, 1, key_literal ? 0 : 1,
                           job.CountRow, job.CountCol, "DATE", key_literal ? job.ColHeaderType.view() : "STRING",
                           "SNGL", 2, 1)) {
    merge_error("Error while writing Matrix-Headers");
    return false;
  }
  if (!key_literal) {
    std::string h = "Datum_Zeit";
    for (const std::string& k : s.M_CHEADCOL) h += d + trimmed(k);
    if (!write(unit, h)) {
      merge_error("Error while writing Matrix-Headers");
      return false;
    }
  }
  for (int32_t j = 1; j <= s.M_R4ERGXY2D.rows; ++j) {
    // Keeps 16 of the 19 date characters. M_R8ALLOC must hold at least as many dates as the matrix
    // has rows.
    std::string line = date19(s.M_R8ALLOC[static_cast<size_t>(j - 1)]).substr(0, 16);
    for (int32_t m = 1; m <= s.M_R4ERGXY2D.cols; ++m) line += d + real(s.M_R4ERGXY2D.at(j, m), w, p);
    if (!write(unit, line)) {
      merge_error("Error while writing Matrix-Headers");
      return false;
    }
  }
  return true;
}

}  // namespace qx
