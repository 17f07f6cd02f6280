// The minute check of the web order table: how many orders wait, and the
// optional sound. Every error is ignored: a missing table or sound file
// must never disturb the user.
#pragma once

#include <QString>

#include "engine/database.h"

namespace vantrel::app {

class WebOrderWatch {
 public:
  struct Result {
    uint64_t waiting = 0;
  };
  static Result check(engine::Database& database);
  // Plays the sound file once; a missing file or no audio device is ignored.
  static void ding(const QString& wavFile);
};

}  // namespace vantrel::app
