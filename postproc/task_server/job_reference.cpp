/*
 * Builds one JSON array with an object for each row of JOB_TYPE_TRAITS, in table order. The row's
 * REFERENCE function, if registered, fills a JobReference, and the helpers append its parts to a
 * single string. Names and texts both go through put_json_text, so quoting and escaping sit in one
 * place. The job types must be registered before the call, or their objects report has_reference
 * as false.
 */
#include "postproc/task_server/job_reference.h"

#include <cstdio>

#include "core/fixed_text.h"
#include "postproc/task_server/job_types.h"

namespace qx {

namespace {

void put_json_text(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += hex;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void put_json_field(std::string& out, std::string_view name, std::string_view text, bool first = false) {
  if (!first) out += ", ";
  put_json_text(out, name);
  out += ": ";
  put_json_text(out, text);
}

// The comma is written unconditionally, so a flag cannot be an object's first member.
void put_json_flag(std::string& out, std::string_view name, bool flag) {
  out += ", ";
  put_json_text(out, name);
  out += flag ? ": true" : ": false";
}

void put_json_entries(std::string& out, std::string_view name, std::span<const JobDocEntry> entries) {
  out += ",\n   ";
  put_json_text(out, name);
  out += ": [";
  for (size_t i = 0; i < entries.size(); ++i) {
    out += i == 0 ? "\n    {" : ",\n    {";
    put_json_field(out, "name", entries[i].name, true);
    put_json_field(out, "text", entries[i].text);
    out += "}";
  }
  out += "]";
}

}  // namespace

std::string job_reference_json() {
  std::string out = "[";
  const JobTypeTable& table = job_type_table();
  bool first = true;
  for (const JobTypeTraits& t : JOB_TYPE_TRAITS) {
    const JobTypeOps* ops = table.row(t.number);
    // A fresh object for each job type keeps rows from carrying over. Without a REFERENCE function
    // it stays empty, and the entry is still written, with empty lists.
    JobReference ref;
    const bool has = ops != nullptr && ops->REFERENCE != nullptr;
    if (has) ops->REFERENCE(ref);
    out += first ? "\n  {" : ",\n  {";
    first = false;
    put_json_field(out, "keyword", trim_right_blanks(t.keyword), true);
    put_json_flag(out, "has_reference", has);
    put_json_field(out, "summary", ref.summary);
    out += ",\n   \"rows\": [";
    for (size_t i = 0; i < ref.rows.size(); ++i) {
      const AttrReference& r = ref.rows[i];
      out += i == 0 ? "\n    {" : ",\n    {";
      put_json_field(out, "key", r.key, true);
      put_json_field(out, "type", r.type);
      put_json_field(out, "default", r.default_value);
      put_json_field(out, "unit", r.unit);
      put_json_field(out, "values", r.values);
      put_json_field(out, "doc", r.doc);
      put_json_flag(out, "variable", r.variable);
      put_json_flag(out, "required", r.required);
      put_json_flag(out, "output", r.output);
      out += "}";
    }
    out += "]";
    put_json_entries(out, "sections", ref.sections);
    put_json_entries(out, "outputs", ref.outputs);
    out += "}";
  }
  out += "\n]\n";
  return out;
}

}  // namespace qx
