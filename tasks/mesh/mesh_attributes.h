// The attributes of a mesh job as data: one constant row per key of the job's
// section, walked in order by one reader. Every key is looked up with the
// settings reader (empty default); its messages are the section, ":Attribut",
// the key in double quotes and a tail:
//   read error        ERROR " kann nicht gelesen werden!", READ fails
//   VARIABLE kind     anything but "%n" is that same ERROR
//   empty             FAIL: that same ERROR; REQUIRED: ERROR " ist nicht
//                     angegeben.", READ fails; DEFAULT: the row's empty value
//                     and the WARNING with the row's tail
//   "%n"              the variable number (the value keeps what it holds)
//   other text        converted by the kind; a number that does not convert
//                     is the ERROR "Falsches Format bei \"<key>", READ fails
// The attributes after a failing one are not read.
#pragma once
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/fixed_text.h"
#include "core/settings_file.h"
#include "postproc/task_server/attribute_readers.h"
#include "postproc/task_server/task_variables.h"
#include "tasks/mesh/mesh_module.h"

namespace qx {

enum class MeshAttrKind : uint8_t {
  VARIABLE,  // a variable reference only
  START,     // a real number
  END,       // a real number; one of magnitude below 1.0E-6 is no upper end
  INT,       // an integer
  LETTER,    // the text's first character
  TEXT,      // the text
};

enum class MeshIfEmpty : uint8_t { FAIL, REQUIRED, DEFAULT };

template <class Job>
struct MeshAttribute {
  std::string_view key;
  MeshAttrKind kind = MeshAttrKind::VARIABLE;
  int32_t Job::*variable = nullptr;
  float Job::*real = nullptr;      // START, END
  int32_t Job::*integer = nullptr; // INT
  char Job::*letter = nullptr;     // LETTER
  Text512 Job::*text = nullptr;    // TEXT
  MeshIfEmpty if_empty = MeshIfEmpty::FAIL;
  std::string_view empty_value = {};  // DEFAULT: the value an empty attribute takes
  std::string_view empty_tail = {};   // DEFAULT: the WARNING's tail
};

template <class Job>
constexpr bool mesh_attributes_valid(std::span<const MeshAttribute<Job>> rows) {
  for (const MeshAttribute<Job>& r : rows) {
    if (r.key.empty() || r.variable == nullptr) return false;
    switch (r.kind) {
      case MeshAttrKind::VARIABLE: break;
      case MeshAttrKind::START:
      case MeshAttrKind::END:
        if (r.real == nullptr) return false;
        break;
      case MeshAttrKind::INT:
        if (r.integer == nullptr) return false;
        break;
      case MeshAttrKind::LETTER:
        if (r.letter == nullptr) return false;
        break;
      case MeshAttrKind::TEXT:
        if (r.text == nullptr) return false;
        break;
    }
    if (r.if_empty == MeshIfEmpty::DEFAULT && r.kind == MeshAttrKind::VARIABLE) return false;
  }
  return true;
}

// A plain value into the row's member; false when a number does not convert.
template <class Job>
bool mesh_attr_assign(const MeshAttribute<Job>& row, Job& job, std::string_view text) {
  switch (row.kind) {
    case MeshAttrKind::VARIABLE:
      return true;
    case MeshAttrKind::START:
    case MeshAttrKind::END: {
      float x = 0.0f;
      if (!attr_read_real(text, x)) return false;
      if (row.kind == MeshAttrKind::END && std::fabs(x) < 1.0e-6f) x = SMS_NO_END;
      job.*(row.real) = x;
      return true;
    }
    case MeshAttrKind::INT: {
      int32_t i = 0;
      if (!attr_read_int(text, i)) return false;
      job.*(row.integer) = i;
      return true;
    }
    case MeshAttrKind::LETTER:
      job.*(row.letter) = text.empty() ? ' ' : text[0];
      return true;
    case MeshAttrKind::TEXT:
      job.*(row.text) = Text512(text);
      return true;
  }
  return false;
}

template <class Job>
bool read_mesh_attributes(std::span<const MeshAttribute<Job>> rows, Job& job, int32_t unit,
                          std::string_view section, std::string_view file) {
  for (const MeshAttribute<Job>& row : rows) {
    Text512 value;
    int32_t status = 0;
    INI_GET_STRING(unit, file, section, row.key, "", value, status);
    const int32_t var = status < 0 ? 0 : TASK_PARAM_NUMBER(value.view());
    const bool empty = value.len() == 0;
    if (status < 0 || (row.kind == MeshAttrKind::VARIABLE && var < 1) ||
        (empty && row.if_empty == MeshIfEmpty::FAIL)) {
      sms_error(sms_attr_msg(section, row.key, " kann nicht gelesen werden!"));
      return false;
    }
    if (empty) {
      if (row.if_empty == MeshIfEmpty::REQUIRED) {
        sms_error(sms_attr_msg(section, row.key, " ist nicht angegeben."));
        return false;
      }
      if (row.kind == MeshAttrKind::END) {
        job.*(row.real) = SMS_NO_END;
      } else {
        mesh_attr_assign(row, job, row.empty_value);
      }
      sms_warning(sms_attr_msg(section, row.key, row.empty_tail));
      continue;
    }
    if (var >= 1) {
      job.*(row.variable) = var;
      continue;
    }
    if (!mesh_attr_assign(row, job, value.view())) {
      sms_error("Falsches Format bei \"" + std::string(row.key));
      return false;
    }
  }
  return true;
}

// The warning tails of the window attributes.
inline constexpr std::string_view SMS_START_TAIL = " ist nicht angegeben. Es wird ab 1.Zeitschritt gelesen!";
inline constexpr std::string_view SMS_END_TAIL =
    " ist nicht angegeben. Es wird bis zum letzten Zeitschritt gelesen!";

}  // namespace qx
