// The function references of the controls and the parameter update of a
// control's function.
#include <gtest/gtest.h>

#include "model/control_fixture.h"
#include "model/functions.h"

namespace qx {
namespace {

using test::ktr_file;
using test::ktr_line;

class ControlFunctions : public test::ControlsTest {
 protected:
};

// Types S, F, B, C, Z file a function request under the element key and
// the CID with the control's function mode and flags; A does not. A
// negative target of type B is warned about and taken as its magnitude.
TEST_F(ControlFunctions, RequestsAndTargets) {
  open(ktr_file({ktr_line({{"KEY", "A001"}, {"ID", "4"}, {"TYP", "S"}, {"FKTART", "3"}, {"FKTZEIT", "J"}}),
                 ktr_line({{"KEY", "A002"}, {"ID", "5"}, {"TYP", "B"}, {"SOLL", "-5"}, {"FKTSTZ", "N"}}),
                 ktr_line({{"KEY", "A003"}, {"ID", "6"}})},
                {ktr_line({{"KEY", "KGRP"}, {"ID", "7"}, {"TYP", "F"}, {"KTRKNG", "4"}}, true)}));
  count_and_allocate();
  ASSERT_TRUE(read_elements({"A001", "A002", "A003"}));
  ASSERT_TRUE(KGRP_READ(21, false, error_, warning_));
  EXPECT_EQ(warnings(), std::vector<int>({2101}));
  EXPECT_EQ(KBIL_GETPTR(1)->SOLL, 5.0f);
  struct Want {
    int32_t control, fktid, fkttyp;
    const char* kensys;
    const char* fktkng;
    bool stz, zeit;
  };
  const Want wants[] = {{1, 1, 3, "A001", "4  ", true, true},
                        {2, 2, 1, "A002", "5  ", false, false},
                        {4, 3, 1, "KGRP", "007", true, false}};
  for (const Want& w : wants) {
    const KTR_RECORD* r = KTR_GETPTR(w.control);
    ASSERT_EQ(r->FKTID, w.fktid) << w.control;
    const FKTTMPRecord* f = FKTTMP_GETPTR(w.fktid);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->KENSYS.view(), w.kensys);
    EXPECT_EQ(f->FKTKNG.full(), w.fktkng);
    EXPECT_EQ(f->FKTTYP, w.fkttyp);
    EXPECT_EQ(f->LINTERPOLSTZ, w.stz) << w.control;
    EXPECT_EQ(f->LINTERPOLTIME, w.zeit) << w.control;
    EXPECT_EQ(f->XFAKTOR, 1.0);
  }
  EXPECT_EQ(KTR_GETPTR(3)->FKTID, 0);
  EXPECT_EQ(KTR_GETFKTID(1), 1);
}

// "FKT"/"XSKAL" 2 doubles the X values of every variant, "YSKAL" the Y
// values; a control without a function answers true and changes nothing.
TEST_F(ControlFunctions, UpdateScalesTheFunction) {
  ASSERT_TRUE(FKT_ALLOCATE(1));
  const std::vector<double> mmtt = {0.0, 100.0};
  ASSERT_TRUE(FKT_NEW(FKT_FREESLOT(), 1, 0, 0, false, 0, 1, true, false, 2, mmtt, false, "A001", "4  "));
  ASSERT_TRUE(FKT_SETTABLE(1, 1, 2, std::vector<double>{0, 10}, std::vector<double>{1, 2}));
  ASSERT_TRUE(FKT_SETTABLE(1, 2, 2, std::vector<double>{5, 20}, std::vector<double>{3, 4}));
  ASSERT_TRUE(KTR_ALLOCATE(2));
  KTR_LINE l;
  l.ID = 4;
  l.TYP.assign("S");
  l.FKTID = 1;
  ASSERT_TRUE(KTR_CREATE(KTR_NEWSLOT(), l));
  l.ID = 6;
  l.TYP.assign("A");
  l.FKTID = 0;
  ASSERT_TRUE(KTR_CREATE(KTR_NEWSLOT(), l));
  const FKTRecord& f = *FKT_GETREC(1);

  EXPECT_TRUE(KTR_UPDATE(4, 0, 3, "FKT", "XSKAL", 2.0));
  EXPECT_EQ(f.VAR[0].X, (std::vector<double>{0, 20}));
  EXPECT_EQ(f.VAR[1].X, (std::vector<double>{10, 40}));
  EXPECT_EQ(f.VAR[1].Y, (std::vector<double>{3, 4}));
  EXPECT_TRUE(KTR_UPDATE(0, 4, 3, "FKT", "YSKAL", 3.0));  // by the second identifier
  EXPECT_EQ(f.VAR[0].Y, (std::vector<double>{3, 6}));
  EXPECT_EQ(f.VAR[0].X, (std::vector<double>{0, 20}));
  EXPECT_TRUE(KTR_UPDATE(4, 0, 3, "ABC", "XSKAL", 2.0));  // another kind: nothing
  EXPECT_TRUE(KTR_UPDATE(6, 0, 3, "FKT", "XSKAL", 2.0));  // no function: nothing
  EXPECT_EQ(f.VAR[0].X, (std::vector<double>{0, 20}));
  EXPECT_FALSE(KTR_UPDATE(5, 0, 3, "FKT", "XSKAL", 2.0));
  EXPECT_FALSE(KTR_UPDATE(0, 0, 3, "FKT", "XSKAL", 2.0));
}

}  // namespace
}  // namespace qx
