#pragma once
// The classes of the two save files, as this game writes them:
//   lineUp.bin: List<lineUp>  lineUp { List<int> playerNums; string name; string tactic; }
//   data.bin:   List<team>    team   { string name; int FG, AG, score, matchs, home, away; }
#include "platform/storage/nrbf/Nrbf.h"

namespace platform::storage::nrbf {

inline constexpr const char* kGameAssembly = "Eleven, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

const ClassSchema& lineUpSchema();
const ClassSchema& teamSchema();

}  // namespace platform::storage::nrbf
