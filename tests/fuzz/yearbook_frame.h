// The task of the yearbook harnesses: HYOJAHRBUCH on a daily discharge
// series, HYO_HYPOLIMGRZ on a matrix of temperature profiles and HYO_ETPCALC
// on four daily climate series, one file of them the input under test.
#pragma once
#include <string_view>
#include <vector>

#include "task_frame.h"

namespace qx::fuzz {

inline void run_yearbook_task(std::string_view file, std::string_view bytes) {
  run_task("yearbook_task", "Demo.tsk", file, bytes, [] {
    // Three hydrological years of daily discharges from 1 November 2000.
    std::vector<float> q;
    for (int32_t y = 1; y <= 3; ++y)
      for (int32_t i = 0; i < 365; ++i) q.push_back(static_cast<float>(y * ((5 * i) % 365 + 1)));
    write_task_series("discharge.bin", DATE_JOIN(2000, 11, 1, 0, 0, 0), 24.0, q);
    // Ten days of July 2002: temperature, humidity, sunshine and wind.
    std::vector<float> t, u, s, v;
    for (int32_t i = 0; i < 10; ++i) {
      t.push_back(14.0f + static_cast<float>(i));
      u.push_back(60.0f + 3.0f * static_cast<float>(i));
      s.push_back(2.0f + static_cast<float>(i));
      v.push_back(1.0f + 0.5f * static_cast<float>(i));
    }
    const DATE_VALUE july = DATE_JOIN(2002, 7, 1, 0, 0, 0);
    write_task_series("t.bin", july, 24.0, t);
    write_task_series("u.bin", july, 24.0, u);
    write_task_series("s.bin", july, 24.0, s);
    write_task_series("v.bin", july, 24.0, v);
  });
}

}  // namespace qx::fuzz
