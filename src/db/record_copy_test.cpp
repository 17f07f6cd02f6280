// Copying records by field name between tables of different shapes.
#include "db/record_copy.h"

#include <gtest/gtest.h>

#include "engine/database.h"
#include "testing/temp_folder.h"

namespace vantrel::db {
namespace {

using engine::Value;

TEST(RecordCopy, CopiesByNameDropsWhatTheTargetLacksAndSkipsOnlyWhatCannotFit) {
  ::vantrel::testing::TempFolder dir;
  engine::Database db(dir.path());
  db.createTable("OLD", "ID C5; NAME C10; AMOUNT N6,2; OLDONLY C5; FLAG L; QTY C6; BIG N10,0; WHEN D");
  db.createTable("NEW",
                 "id C5; NAME C4; AMOUNT N8,1; FLAG L; NEWFLAG L; NEWTEXT C5; QTY N6,0; BIG N3,0; WHEN D");
  auto source = db.open("OLD");
  source->append();
  source->setString("ID", "A1");
  source->setString("NAME", "Acme Corp");
  source->setFloat("AMOUNT", 12.25);
  source->setString("OLDONLY", "gone");
  source->setString("QTY", "42");
  source->setInteger("BIG", 123456);
  source->setDate("WHEN", engine::Date::fromYmd(2020, 2, 29));
  source->post();

  auto target = db.open("NEW");
  EXPECT_EQ(copyRecordByName(*source, *target), 1);  // BIG does not fit N3
  EXPECT_EQ(target->recordCount(), 1u);
  target->first();
  EXPECT_EQ(target->asString("ID"), "A1");
  EXPECT_EQ(target->asString("NAME"), "Acme");
  EXPECT_DOUBLE_EQ(target->asFloat("AMOUNT"), 12.3);
  EXPECT_EQ(target->value("FLAG"), Value(false));     // blank in the source
  EXPECT_EQ(target->value("NEWFLAG"), Value(false));  // new logical field
  EXPECT_TRUE(target->isEmpty("NEWTEXT"));
  EXPECT_EQ(target->asInteger("QTY"), 42);  // changed type: carried as its text
  EXPECT_TRUE(target->isEmpty("BIG"));
  EXPECT_EQ(target->asDate("WHEN"), engine::Date::fromYmd(2020, 2, 29));

  // Into the current record: fields without a source are left as they are.
  target->edit();
  target->setBool("NEWFLAG", true);
  source->edit();
  source->setString("NAME", "Zeta");
  source->post();
  FieldMapping mapping(*source, *target);
  EXPECT_EQ(copyFieldsByName(*source, *target, mapping), 1);
  target->post();
  EXPECT_EQ(target->asString("NAME"), "Zeta");
  EXPECT_TRUE(target->asBool("NEWFLAG"));
}

}  // namespace
}  // namespace vantrel::db
