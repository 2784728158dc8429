/*
 * Fills a table of five rows, each pairing an icon with a count and a price, on the first call of
 * Dic and returns that same table on later calls.
 */
#include "game_model/tables/GoldTemplate.h"

namespace game_model {

namespace {

GoldTemplate::Table Build() {
    GoldTemplate::Table table;
    table.Add({.key = "1001", .Icon = "pic_g001", .Count = 4000, .Price = 1});
    table.Add({.key = "1002", .Icon = "pic_g002", .Count = 12000, .Price = 2});
    table.Add({.key = "1003", .Icon = "pic_g003", .Count = 25000, .Price = 3});
    table.Add({.key = "1004", .Icon = "pic_g004", .Count = 50000, .Price = 4});
    table.Add({.key = "1005", .Icon = "pic_g005", .Count = 100000, .Price = 6});
    return table;
}

}  // namespace

constinit GoldTemplate::Table GoldTemplate::msData;
constinit std::once_flag GoldTemplate::msIsInit;

const GoldTemplate::Table& GoldTemplate::Dic() {
    // A thread that calls during the first build waits here until the rows are in place.
    std::call_once(msIsInit, [] { msData = Build(); });
    return msData;
}

}  // namespace game_model
