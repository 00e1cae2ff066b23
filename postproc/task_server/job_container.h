// The container of one job type's job objects, on the object container of
// every object kind: INI sizes it for the task's jobs of the type (releasing
// what the last task left), CREATE takes the first free slot. Its texts are
// the job type's own: a row per job type. Each job type keeps its container
// in its own job file.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/object_container.h"
#include "core/result_codes.h"
#include "postproc/task_server/task_messages.h"

namespace qx {

// The job type's texts: its tag and the ERROR entries of a container that
// cannot be allocated, of a container without a free slot and of a slot
// asked for that holds no job; where the job type names them, those of its
// identifier table (INI) and of a job object (CREATE) that cannot be
// allocated.
struct JobContainerTexts {
  std::string_view tag;
  std::string_view ini_failed;
  std::string_view no_free_slot;
  std::string_view not_found;
  std::string_view ids_failed = {};
  std::string_view object_failed = {};
};

// An allocation made to fail once, for the tests of the failure texts: the
// next INI's container or identifier table, or the next CREATE's job object.
enum class JobFault : uint8_t { none, container, ids, object };

template <class Job>
class JobContainer {
 public:
  explicit JobContainer(const JobContainerTexts& texts) : texts_(&texts) {}

  // Room for n jobs, every slot free; false after the INI entry (the
  // container then holds none).
  bool INI(int32_t n) {
    jobs_.FREE();
    if (injected(JobFault::ids)) {
      task_log_error(texts_->ids_failed);
      return false;
    }
    if (injected(JobFault::container) || n < 0 || n > OBJECT_CONTAINER_MAX || !jobs_.ALLOCATE(n, texts_->tag)) {
      task_log_error(texts_->ini_failed);
      return false;
    }
    return true;
  }
  // A job with its start values in the first free slot: the slot, or -301
  // after the entry (a full container, or a job object that cannot be had).
  int32_t CREATE() {
    if (jobs_.count() < jobs_.capacity() && injected(JobFault::object)) {
      task_log_error(texts_->object_failed);
      return BIN_RC_NO_ROOM;
    }
    const int32_t slot = jobs_.NEWID_CREATE();
    if (slot < 1) {
      task_log_error(texts_->no_free_slot);
      return BIN_RC_NO_ROOM;
    }
    return slot;
  }
  // The job of the slot; nullptr (and the not-found entry) when it holds none.
  Job* GET(int32_t slot) {
    Job* job = jobs_.GET(slot);
    if (job == nullptr) task_log_error(texts_->not_found);
    return job;
  }
  // The job of the slot; nullptr, without an entry, when it holds none (a
  // job type whose look-up is silent).
  Job* find(int32_t slot) { return jobs_.GET(slot); }
  int32_t count() const { return jobs_.count(); }
  int32_t capacity() const { return jobs_.capacity(); }
  void FREE() { jobs_.FREE(); }
  // As at process start: no job, no fault.
  void reset() {
    jobs_.FREE();
    fault_ = JobFault::none;
  }
  // The next INI or CREATE meets the fault (JobFault::none: none).
  void fail_next(JobFault fault) { fault_ = fault; }

 private:
  bool injected(JobFault fault) {
    if (fault_ != fault) return false;
    fault_ = JobFault::none;
    return true;
  }

  const JobContainerTexts* texts_;
  ObjectContainer<Job> jobs_;
  JobFault fault_ = JobFault::none;
};

}  // namespace qx
