#pragma once
// The page's commands for stock photos: stock_search and stock_fetch_image.
#include "core/dispatcher.h"

namespace ormavel::stock {

void register_stock_commands(core::Dispatcher& dispatcher);

}  // namespace ormavel::stock
