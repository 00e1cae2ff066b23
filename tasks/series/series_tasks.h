// The life cycle that the job types of series processing share (SAVE, the
// checks, CMD and the series module's five types): the container of a type's
// job objects with the type's four texts of a failed INI or CREATE, the
// look-up of a job by its id, and the small helpers of their log texts.
//
// A job object of these types has the members `object_number`, `id` and
// `section`; CREATE gives it its record's start values and sets the first two
// to its slot.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/edit_descriptor.h"
#include "core/fixed_text.h"
#include "core/log_file.h"
#include "core/result_codes.h"
#include "postproc/task_server/job_container.h"

namespace qx {

// A job type's texts: its tag, the reference array that cannot be created
// (INI), no free slot (CREATE), and the id array (INI) and job object
// (CREATE) that cannot be created.
struct SeriesTypeTexts {
  JobContainerTexts container;
  std::string_view ids_failed;
  std::string_view object_failed;
};

// An allocation of the life cycle made to fail, for the tests of the failure
// texts; `none` in every run.
enum class SeriesAllocFault : uint8_t { none, references, ids, object };

template <class Job>
class SeriesJobs {
 public:
  explicit SeriesJobs(const SeriesTypeTexts& texts) : texts_(&texts), jobs_(texts.container) {}

  // Discards what an earlier task left, then room for n jobs (none for n of 0
  // or less). False after the type's entry; the container is then empty.
  bool INI(int32_t n, SeriesAllocFault fault) {
    FREE();
    if (fault == SeriesAllocFault::references) {
      LOG_WRITE(texts_->container.ini_failed, LOG_KIND_ERROR());
      return false;
    }
    if (fault == SeriesAllocFault::ids) {
      LOG_WRITE(texts_->ids_failed, LOG_KIND_ERROR());
      return false;
    }
    const int32_t room = n > 0 ? n : 0;
    if (!jobs_.INI(room)) return false;
    capacity_ = room;
    return true;
  }
  // A job object in the first free slot: its slot (= id), or -301 after the
  // entry of a full container or of an object that cannot be created.
  int32_t CREATE(SeriesAllocFault fault) {
    if (capacity_ < 1 || jobs_.count() >= capacity_) {
      LOG_WRITE(texts_->container.no_free_slot, LOG_KIND_ERROR());
      return BIN_RC_NO_ROOM;
    }
    if (fault == SeriesAllocFault::object) {
      LOG_WRITE(texts_->object_failed, LOG_KIND_ERROR());
      return BIN_RC_NO_ROOM;
    }
    const int32_t slot = jobs_.CREATE();
    if (slot < 1) return slot;
    Job* job = jobs_.GET(slot);
    job->object_number = slot;
    job->id = slot;
    return slot;
  }
  // The job object whose id is the given one; nullptr, without an entry, for
  // any other id (-301 of a failed CREATE, 0, above the created count).
  Job* FIND(int32_t id) {
    if (id < 1 || id > jobs_.count()) return nullptr;
    Job* job = jobs_.GET(id);
    return job != nullptr && job->id == id ? job : nullptr;
  }
  // The job object of slot 1..created count, else nullptr.
  Job* GETPTR(int32_t slot) { return slot >= 1 && slot <= jobs_.count() ? jobs_.GET(slot) : nullptr; }
  void SETSECTION(int32_t id, std::string_view text) {
    if (Job* job = FIND(id)) job->section = Text512(trim_right_blanks(text));
  }
  // Releases the job objects; capacity and created count 0.
  void FREE() {
    jobs_.FREE();
    capacity_ = 0;
  }
  int32_t capacity() const { return capacity_; }
  int32_t count() const { return jobs_.count(); }

 private:
  const SeriesTypeTexts* texts_;
  JobContainer<Job> jobs_;
  int32_t capacity_ = 0;
};

// The entry " ---" followed by the text, kind PROGRESS.
inline void series_progress(std::string_view text) {
  std::string m(trim_right_blanks(LOG_SEPARATOR()));
  m += text;
  LOG_WRITE(m);
}
inline void series_error(std::string_view text) { LOG_WRITE(text, LOG_KIND_ERROR()); }
inline void series_warning(std::string_view text) { LOG_WRITE(text, LOG_KIND_WARNING()); }
inline void series_info(std::string_view text) { LOG_WRITE(text, LOG_KIND_INFO()); }

// The number written in five columns and left-adjusted ("*****" when wider).
inline std::string series_number(int64_t n) {
  std::string s;
  put_I(s, n, 5);
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

}  // namespace qx
