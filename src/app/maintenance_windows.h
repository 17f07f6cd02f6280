// The maintenance windows the main window opens from its Utilities and
// Warehouse menus: Update Database, Backup and Restore Data, and the
// renumbering and deletion utilities.
#pragma once

#include "app/backup_window.h"
#include "app/delete_orders_window.h"
#include "app/key_change_windows.h"
#include "app/order_number_windows.h"
#include "app/update_database_window.h"
