#include "core/object_container.h"

#include <gtest/gtest.h>

#include <string>

#include "core/messages.h"
#include "core/unit_table.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

struct Rec {
  int32_t value = 7;
};

class ObjectContainerTest : public test::FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    err_ = dir_.file("Sys.err");
    msg_set_file_names(err_, dir_.file("Sys.wrn"));
    MSG_SET_UNITS(7, 8);
    MSG_SET_LANGUAGE(true);
  }
  std::string errors() {
    unit_table_reset();
    return test::TempDir::read(err_);
  }
  test::TempDir dir_;
  std::string err_;
};

TEST_F(ObjectContainerTest, SlotsAreTakenInOrderAndFreedSlotsReused) {
  ObjectContainer<Rec> c;
  ASSERT_TRUE(c.ALLOCATE(3, "TEST"));
  EXPECT_EQ(c.NEWID(), 1);
  EXPECT_EQ(c.NEWID(), 2);
  EXPECT_EQ(c.GET(1), nullptr);  // reserved, not created
  Rec* r = c.CREATE(2);
  ASSERT_NE(r, nullptr);
  r->value = 11;
  EXPECT_EQ(c.count(), 1);
  EXPECT_EQ(c.GET(2)->value, 11);
  EXPECT_EQ(c.NEWID(), 3);
  EXPECT_EQ(c.NEWID(), 0);  // full
  c.release(1);
  EXPECT_EQ(c.ID(1), 0);
  EXPECT_EQ(c.NEWID(), 1);  // the freed slot comes back first
  // Creating again replaces the record, the count stays.
  EXPECT_EQ(c.CREATE(2)->value, 7);
  EXPECT_EQ(c.count(), 1);
}

TEST_F(ObjectContainerTest, AccessOutsideTheSlotsGivesNothing) {
  ObjectContainer<Rec> c;
  ASSERT_TRUE(c.ALLOCATE(2, "TEST"));
  c.CREATE(1);
  c.CREATE(2);
  for (int32_t i : {-1, 0, 3}) {
    EXPECT_EQ(c.GET(i), nullptr) << i;
    EXPECT_EQ(c.CREATE(i), nullptr) << i;
    EXPECT_EQ(c.ID(i), 0) << i;
  }
  EXPECT_EQ(c.count(), 2);
}

TEST_F(ObjectContainerTest, KeysFindTheLowestSlotAndIgnoreTrailingBlanks) {
  ObjectContainer<Rec> c;
  ASSERT_TRUE(c.ALLOCATE(4, "TEST"));
  c.set_key(3, "A1  ");
  c.set_key(2, "A1");
  c.set_key(4, "B2");
  EXPECT_EQ(c.FIND("A1"), 2);
  EXPECT_EQ(c.FIND("A1    "), 2);
  EXPECT_EQ(c.FIND("a1"), 0);
  EXPECT_EQ(c.FIND("B2"), 4);
  c.release(4);
  EXPECT_EQ(c.FIND("B2"), 0);
}

TEST_F(ObjectContainerTest, ZeroSlotsAllocateButHoldNothing) {
  ObjectContainer<Rec> c;
  ASSERT_TRUE(c.ALLOCATE(0, "TEST"));
  EXPECT_TRUE(c.allocated());
  EXPECT_EQ(c.NEWID(), 0);
  c.FREE();
  EXPECT_FALSE(c.allocated());
  EXPECT_EQ(errors(), "");
}

TEST_F(ObjectContainerTest, ACountThatCannotBeHeldGivesMessage50WithTheKind) {
  ObjectContainer<Rec> c;
  EXPECT_FALSE(c.ALLOCATE(-1, "TEST"));
  EXPECT_FALSE(c.ALLOCATE(OBJECT_CONTAINER_MAX + 1, "TEST"));
  EXPECT_FALSE(c.allocated());
  EXPECT_EQ(c.capacity(), 0);
  const std::string err = errors();
  EXPECT_NE(err.find("50"), std::string::npos);
  EXPECT_NE(err.find("TEST"), std::string::npos);
}

}  // namespace
}  // namespace qx
