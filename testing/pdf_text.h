// Reading back what a report wrote: the text of a PDF file as pdftotext
// lays it out, and the words of one of its lines. Header-only.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "testing/child_process.h"

namespace vantrel::testing {

// The PDF's text, pages separated by form feeds; a failed read fails the test.
inline std::string pdfText(const std::string& pdf) {
  ProcessResult r = runProcess("/usr/bin/pdftotext", {"-layout", pdf, "-"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return r.out;
}

// The words of the first line whose first word is `first`; empty when none.
inline std::vector<std::string> wordsOfLineStarting(const std::string& text, const std::string& first) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (!w.empty() && w[0] == first) return w;
  }
  return {};
}

}  // namespace vantrel::testing
