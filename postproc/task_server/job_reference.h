// A job type's reference: what the page of the job types (docs/task-jobs.md)
// says of it, gathered from its attribute tables. Every attribute row carries
// what it does, its unit and the meaning of each value it takes; the job
// type adds what it does as a whole, the row sections it reads beside its
// attributes (Tn, LEVELS, MONTHS, weights, matrix headers) and the files it
// writes. quelix-task-info writes the reference of every job type to
// task-reference.json; scripts/task_jobs_page.py makes the page of it.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

// A named text of the reference: a row section or an output file and what it
// holds.
struct JobDocEntry {
  std::string_view name = {};
  std::string_view text = {};
};

// One attribute as the page shows it.
struct AttrReference {
  std::string key;
  std::string type;           // DBLE, SNGL, INT, BOOL, STRING, FILE, DATE, ... (a list: "<type> list")
  std::string default_value;  // what a job that leaves the key out gets
  std::string unit;
  std::string values;         // the values it takes, one "<value>: <meaning>" per line
  std::string doc;            // what it does
  bool variable = false;      // a task variable ("%n") may stand for it
  bool required = false;      // a job without it fails
  bool output = false;        // it names a file the job writes anew
};

struct JobReference {
  std::string summary;  // what the job type does
  std::vector<AttrReference> rows;
  std::span<const JobDocEntry> sections = {};
  std::span<const JobDocEntry> outputs = {};
};

// The reference of every job type of the table as JSON, in table order (the
// keyword, its reference, and whether the job type has one).
std::string job_reference_json();

}  // namespace qx
