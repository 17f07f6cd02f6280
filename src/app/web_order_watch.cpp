/*
 * Counts the records waiting in the HAWBIMPO table and plays a sound file. Engine errors are
 * swallowed, and a failed check reports zero.
 */
#include "app/web_order_watch.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

#include "engine/error.h"

namespace vantrel::app {

WebOrderWatch::Result WebOrderWatch::check(engine::Database& database) {
  Result r;
  try {
    if (database.tableExists("HAWBIMPO")) r.waiting = database.open("HAWBIMPO")->recordCount();
  } catch (const engine::Error&) {
  }
  return r;
}

void WebOrderWatch::ding(const QString& wavFile) {
  if (!QFileInfo::exists(wavFile)) return;
  // One effect object is created on first use and reused for each ding.
  static QSoundEffect* effect = new QSoundEffect;
  effect->setSource(QUrl::fromLocalFile(wavFile));
  effect->play();
}

}  // namespace vantrel::app
