// The dispatch board's refresh on a large order table: ORDERS orders
// (default 200,000) of which OPEN (default 500) have no sign date, spread
// evenly over the table. A refresh re-reads the user's order and the
// screen of rows below it, as the board's grid does. Measured three ways in
// one run: the board as it runs (its view over the open orders' own tag),
// the view a folder without that tag falls back to (the open-orders filter
// over the ORDER_NUM tag), and an unfiltered screen of the ORDER_NUM tag as
// the floor. BENCH_DIR sets the folder.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "db/folder_setup.h"
#include "dispatch/board_rules.h"
#include "engine/cursor.h"
#include "engine/database.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace engine = vantrel::engine;

constexpr int kScreenRows = 30;
constexpr int kRuns = 20;

int envOr(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v ? std::atoi(v) : fallback;
}

double seconds(const std::function<void()>& work) {
  auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// One refresh: the view re-read, back on the user's order, a screen read below it.
void refreshScreen(engine::Cursor& board, engine::Bookmark user) {
  board.refresh();
  board.gotoBookmark(user);
  int rows = 0;
  for (; rows < kScreenRows && !board.eof(); ++rows) {
    (void)board.asString("ORDER_NUM");
    (void)board.asString("DA_NAME");
    board.next();
  }
  board.gotoBookmark(user);
}

double perRefresh(engine::Cursor& board) {
  // The user stands in the middle of the board.
  board.first();
  for (int i = 0; i < 250 && !board.eof(); ++i) board.next();
  const engine::Bookmark user = board.bookmark();
  return seconds([&] {
           for (int r = 0; r < kRuns; ++r) refreshScreen(board, user);
         }) /
         kRuns;
}

}  // namespace

int main() {
  const int count = envOr("ORDERS", 200000);
  const int open = envOr("OPEN", 500);
  const std::string dir = std::getenv("BENCH_DIR") ? std::getenv("BENCH_DIR") : "/tmp/vantrel-dispatch-bench";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  vantrel::db::createMissingTables(dir);
  engine::Database db(dir);

  const int every = std::max(1, count / std::max(1, open));
  const double load = seconds([&] {
    auto hawb = db.open("HAWB");
    char number[16];
    for (int i = 0; i < count; ++i) {
      hawb->append();
      std::snprintf(number, sizeof number, "%07d", i);
      hawb->setString("ORDER_NUM", number);
      hawb->setString("DA_NAME", "DRIVER");
      if (i % every != 0) hawb->setDate("SIGN_DATE", engine::Date::fromYmd(2026, 1, 1 + i % 28));
      hawb->post();
    }
  });
  std::printf("load %d orders, %d open            %9.3f s\n", count, open, load);

  double filtered = 0, openTag = 0, floor = 0;
  {
    auto board = db.open("HAWB", {false, true});
    const vantrel::dispatch::BoardView view = vantrel::dispatch::boardView(board->definition(), 0, false);
    if (!view.filter.empty()) board->setFilter(view.filter);
    board->setIndex(view.tag);
    openTag = perRefresh(*board);
  }
  {
    auto board = db.open("HAWB", {false, true});
    board->setIndex("ORDER_NUM");
    board->setFilter(vantrel::dispatch::kOpenOrdersFilter);
    filtered = perRefresh(*board);
  }
  {
    auto all = db.open("HAWB", {false, true});
    all->setIndex("ORDER_NUM");
    floor = perRefresh(*all);
  }
  std::printf("board refresh, open orders' tag     %9.1f us\n", openTag * 1e6);
  std::printf("without that tag: filter over all   %9.1f us   filter/tag %7.1fx\n", filtered * 1e6,
              filtered / openTag);
  std::printf("screen of the whole ORDER_NUM tag   %9.1f us   tag/floor   %7.2fx\n", floor * 1e6,
              openTag / floor);
  return 0;
}
