// The key codes that scripts receive for SDL scancodes: the codes of the keyboard scan set that
// scripts were written against, 50 for every key that set lacks. The event translation calls it.
#include <array>
#include <cstdint>

#include "events.h"

namespace {

constexpr int KEY_TABLE_SIZE = 231;
constexpr int16_t OTHER_KEY = 50;

struct KeyPair {
  int16_t scancode, key;
};

// SDL scancode -> key code; every scancode missing here gives 50.
constexpr KeyPair keyPairs[] = {
    {0, 0},     {4, 30},    {5, 48},    {6, 46},    {7, 32},    {8, 18},    {9, 33},    {10, 34},   {11, 35},
    {12, 23},   {13, 36},   {14, 37},   {15, 38},   {16, 39},   {17, 49},   {18, 24},   {19, 25},   {20, 16},
    {21, 19},   {22, 31},   {23, 20},   {24, 22},   {25, 47},   {26, 17},   {27, 45},   {28, 21},   {29, 44},
    {30, 2},    {31, 3},    {32, 4},    {33, 5},    {34, 6},    {35, 7},    {36, 8},    {37, 9},    {38, 10},
    {39, 11},   {40, 28},   {41, 1},    {42, 14},   {43, 15},   {44, 57},   {45, 410},  {46, 411},  {47, 412},
    {48, 413},  {49, 414},  {51, 415},  {52, 416},  {54, 400},  {55, 401},  {56, 417},  {58, 59},   {59, 60},
    {60, 61},   {61, 62},   {62, 63},   {63, 64},   {64, 65},   {65, 66},   {66, 67},   {67, 68},   {68, 87},
    {69, 88},   {73, 338},  {74, 327},  {75, 329},  {76, 14},   {77, 335},  {78, 337},  {79, 333},  {80, 331},
    {81, 336},  {82, 328},  {84, 309},  {85, 55},   {86, 74},   {87, 78},   {88, 284},  {89, 79},   {90, 80},
    {91, 81},   {92, 75},   {93, 76},   {94, 77},   {95, 71},   {96, 72},   {97, 73},   {98, 82},   {115, 58},
    {143, 325}, {222, 41},  {225, 404}, {226, 402}, {229, 405}, {230, 403},
};

constexpr std::array<int16_t, KEY_TABLE_SIZE> makeKeyTable() {
  std::array<int16_t, KEY_TABLE_SIZE> table{};
  for (int16_t& key : table) key = OTHER_KEY;
  for (const KeyPair& p : keyPairs) table[p.scancode] = p.key;
  return table;
}

constexpr std::array<int16_t, KEY_TABLE_SIZE> keyTable = makeKeyTable();

}  // namespace

int32_t convertkeymap(int32_t scancode) {
  if (scancode < 0 || scancode >= KEY_TABLE_SIZE) return OTHER_KEY;
  return keyTable[static_cast<size_t>(scancode)];
}
