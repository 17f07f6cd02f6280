// Shared fixture of the customer and agent tests: the data folder fixture,
// with every scripted answer used up by the end of a test.
#pragma once

#include <memory>
#include <string>

#include "testing/data_folder_test.h"

namespace vantrel::parties {

using testing::Fields;

class PartiesTest : public testing::DataFolderTest {
 protected:
  void TearDown() override {
    DataFolderTest::TearDown();
    EXPECT_EQ(m_prompt.answersLeft(), 0u);
  }
};

}  // namespace vantrel::parties
